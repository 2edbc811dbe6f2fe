// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

// A TCP relay between the window and a simulated unit, in the test's own event loop: taken
// down, it ends every link through it and refuses new ones, as a cable pulled does, while the
// unit behind it goes on as it was; put up again, it reaches whichever unit it is pointed at.
class Link_relay : public QObject
{
public:
    bool up(const QString &target_host, quint16 target)
    {
        target_address = QHostAddress(target_host);
        target_port = target;
        if (server.isListening())
            return true;
        if (!server.listen(QHostAddress::LocalHost, port_))
            return false;
        links = 0;
        port_ = server.serverPort();
        return true;
    }

    void down()
    {
        server.close();
        for (const QPointer<QTcpSocket> &socket : sockets)
            if (socket)
                socket->abort();
        sockets.clear();
    }

    void point_at(const QString &target_host, quint16 target)
    {
        target_address = QHostAddress(target_host);
        target_port = target;
    }

    quint16 port() const { return port_; }
    // Links the window opened through the relay since it went up last.
    int links = 0;

    Link_relay() { connect(&server, &QTcpServer::newConnection, this, &Link_relay::take); }
    ~Link_relay() override { down(); }

private:
    void take()
    {
        while (QTcpSocket *window_side = server.nextPendingConnection()) {
            ++links;
            auto *unit_side = new QTcpSocket(window_side);
            sockets.append(window_side);
            sockets.append(unit_side);
            connect(window_side, &QTcpSocket::readyRead, unit_side, [window_side, unit_side] {
                if (unit_side->state() == QAbstractSocket::ConnectedState)
                    unit_side->write(window_side->readAll());
            });
            connect(unit_side, &QTcpSocket::readyRead, window_side,
                [window_side, unit_side] { window_side->write(unit_side->readAll()); });
            connect(unit_side, &QTcpSocket::disconnected, window_side,
                [window_side] { window_side->disconnectFromHost(); });
            connect(window_side, &QTcpSocket::disconnected, window_side, [window_side, unit_side] {
                unit_side->abort();
                window_side->deleteLater();
            });
            // What the window sends before the unit side is up waits in the socket's buffer.
            connect(unit_side, &QTcpSocket::connected, unit_side,
                [window_side, unit_side] { unit_side->write(window_side->readAll()); });
            unit_side->connectToHost(target_address, target_port);
        }
    }

    QTcpServer server;
    QList<QPointer<QTcpSocket>> sockets;
    QHostAddress target_address;
    quint16 target_port = 0;
    quint16 port_ = 0;
};
