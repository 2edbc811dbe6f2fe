// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/tcp_transport.h"

#include <sys/socket.h>

// Serves one TCP client at a time; a newer connection replaces the current one. Incoming bytes go
// out through received(), and session_started and session_ended frame each session. Whichever way
// a session ends while the transport lives, forget_client() does the detaching and announces it
// once.
Tcp_transport::Tcp_transport(const QHostAddress &address, quint16 port, QObject *parent)
    : Transport(parent), address(address), port(port)
{
    connect(&server, &QTcpServer::newConnection, this, &Tcp_transport::take_connection);
}

Tcp_transport::~Tcp_transport()
{
    // The server would delete the socket as its child, and a socket being
    // destroyed still signals its disconnection to whoever listens.
    if (QTcpSocket *leaving = client) {
        disconnect(leaving, nullptr, this, nullptr);
        client = nullptr;
        delete leaving;
    }
}

bool Tcp_transport::start(QString &error)
{
    if (!server.listen(address, port)) {
        error = QStringLiteral("cannot listen on %1:%2: %3")
                    .arg(address.toString())
                    .arg(port)
                    .arg(server.errorString());
        return false;
    }
    return true;
}

QByteArray Tcp_transport::description() const
{
    // Asks the server instead of using the stored port, which may be 0.
    return "tcp " + server.serverAddress().toString().toLatin1() + ':'
        + QByteArray::number(server.serverPort());
}

bool Tcp_transport::in_session() const
{
    return client && client->state() == QAbstractSocket::ConnectedState;
}

void Tcp_transport::write(const QByteArray &bytes)
{
    // Bytes written outside a session are dropped, not kept for the next client.
    if (!in_session())
        return;
    client->write(bytes);
    client->flush();
}

qint64 Tcp_transport::pending_bytes() const
{
    return client ? client->bytesToWrite() : 0;
}

void Tcp_transport::end_session()
{
    if (!client)
        return;
    QTcpSocket *leaving = client;
    // Detaching first means the later disconnected signal no longer reaches this object; the
    // socket still deletes itself through its own connection.
    forget_client();
    // Goes once what is buffered has been written.
    leaving->disconnectFromHost();
}

void Tcp_transport::reset_session()
{
    if (!client)
        return;
    QTcpSocket *leaving = client;
    forget_client();
    // A zero linger time makes the close a reset: the client's pending input is lost too.
    const linger no_linger {1, 0};
    ::setsockopt(
        int(leaving->socketDescriptor()), SOL_SOCKET, SO_LINGER, &no_linger, sizeof no_linger);
    leaving->abort();
    leaving->deleteLater();
}

void Tcp_transport::take_connection()
{
    // One signal may stand for several waiting connections. Each is taken in turn, and the last
    // one stays.
    while (QTcpSocket *incoming = server.nextPendingConnection()) {
        if (client) {
            QTcpSocket *replaced = client;
            forget_client();
            replaced->abort();
        }
        incoming->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        client = incoming;
        connect(incoming, &QTcpSocket::readyRead, this,
            [this, incoming] { emit received(incoming->readAll()); });
        connect(incoming, &QTcpSocket::disconnected, this, [this, incoming] {
            // Guards against a socket that has already been replaced ending its successor's
            // session.
            if (client == incoming)
                forget_client();
        });
        // The socket is its own receiver here, so forget_client(), which cuts only connections to
        // this object, leaves the deletion in place.
        connect(incoming, &QTcpSocket::disconnected, incoming, &QObject::deleteLater);
        emit session_started();
    }
}

void Tcp_transport::forget_client()
{
    if (!client)
        return;
    disconnect(client, nullptr, this, nullptr);
    // Cleared before the signal, so listeners already see in_session() as false.
    client = nullptr;
    emit session_ended();
}
