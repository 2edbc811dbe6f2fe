// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <vector>

// Stands between the viewer and one simulated unit on TCP, passes every byte on, and records in
// a list shared by several relays each acquisition start the viewer sent ("<unit> acq:ON") and
// the unit's answer to it ("<unit> ACK" or "<unit> NAK"), in the order they passed. An answer
// is recorded before the viewer can have it, so whatever the viewer does because of it is
// recorded after it.
class Start_order_relay : public QObject
{
public:
    Start_order_relay(int unit, const QString &host, quint16 port, QStringList *events)
        : unit(unit), host(host), port(port), events(events)
    {
        connect(&server, &QTcpServer::newConnection, this, &Start_order_relay::accept);
    }

    bool listen() { return server.listen(QHostAddress::LocalHost, 0); }
    QString listening_port() const { return QString::number(server.serverPort()); }

private:
    struct Link
    {
        // Checked also while the socket is being destroyed, when it is no QTcpSocket any more.
        QPointer<QAbstractSocket> viewer;
        std::unique_ptr<QTcpSocket> unit_side;
        QByteArray viewer_line;
        QByteArray unit_line;
        bool answer_owed = false;
    };

    void accept()
    {
        while (QTcpSocket *viewer = server.nextPendingConnection()) {
            links.push_back(std::make_unique<Link>());
            Link *link = links.back().get();
            link->viewer = viewer;
            link->unit_side = std::make_unique<QTcpSocket>();
            QTcpSocket *unit_side = link->unit_side.get();
            connect(viewer, &QTcpSocket::readyRead, this, [this, link] {
                const QByteArray bytes = link->viewer->readAll();
                for (const QByteArray &line : lines(link->viewer_line, bytes)) {
                    if (line == "acq:ON") {
                        events->append(QStringLiteral("%1 acq:ON").arg(unit));
                        link->answer_owed = true;
                    }
                }
                link->unit_side->write(bytes);
            });
            connect(unit_side, &QTcpSocket::readyRead, this, [this, link] {
                const QByteArray bytes = link->unit_side->readAll();
                for (const QByteArray &line : lines(link->unit_line, bytes)) {
                    if (link->answer_owed && (line == "ACK" || line == "NAK")) {
                        events->append(QStringLiteral("%1 %2").arg(unit).arg(QString(line)));
                        link->answer_owed = false;
                    }
                }
                if (link->viewer)
                    link->viewer->write(bytes);
            });
            connect(viewer, &QTcpSocket::disconnected, this,
                [link] { link->unit_side->disconnectFromHost(); });
            connect(unit_side, &QTcpSocket::disconnected, this, [link] {
                if (link->viewer)
                    link->viewer->disconnectFromHost();
            });
            // Writes made while it connects are sent once it has.
            unit_side->connectToHost(host, port);
        }
    }

    // The complete lines that bytes end, after what pending held; pending keeps the rest.
    static QByteArrayList lines(QByteArray &pending, const QByteArray &bytes)
    {
        QByteArrayList complete;
        for (char c : bytes) {
            if (c == '\r' || c == '\n') {
                if (!pending.isEmpty())
                    complete.append(pending);
                pending.clear();
            } else if (pending.size() < 256) {
                pending.append(c);
            }
        }
        return complete;
    }

    const int unit;
    const QString host;
    const quint16 port;
    QStringList *events;
    std::vector<std::unique_ptr<Link>> links;
    // Declared last, so that the viewer's sockets, its children, go before the links.
    QTcpServer server;
};
