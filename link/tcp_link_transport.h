// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/link_transport.h"

#include <QAbstractSocket>

class QTcpSocket;

// A unit reached over TCP.
class Tcp_link_transport final : public Link_transport
{
    Q_OBJECT

public:
    Tcp_link_transport(const QString &host, const QString &tcp_port, QObject *parent = nullptr);
    ~Tcp_link_transport() override;

    bool open() override;
    QIODevice *device() const override;
    void write_line(const QString &text, Request_bytes bytes) override;
    void discard_waiting_input() override;
    void unit_not_answering() override;
    bool status_follows_changes() const override { return true; }
    void close() override;
    void wake_reader_at(int bytes) override;
    void take_waiting_input() override;

private:
    void state_changed(QAbstractSocket::SocketState state);
    void socket_error(QAbstractSocket::SocketError error);
    void keep_last_bytes();

    QString host;
    QString tcp_port;
    QTcpSocket *socket = nullptr;
    // A failed connection attempt is told through the socket's error signal; open() must not
    // tell the same failure again when it sees the wait fail.
    bool error_told = false;
    // What the socket's receive low-water mark is set to.
    int wake_bytes = 1;
};
