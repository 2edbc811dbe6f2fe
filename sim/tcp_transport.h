// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sim/transport.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

// A unit reached over TCP: one listening address and port, one client at a
// time. A new client takes the place of the one before, as when the program
// reconnects after losing the link without the unit noticing.
class Tcp_transport : public Transport
{
    Q_OBJECT

public:
    Tcp_transport(const QHostAddress &address, quint16 port, QObject *parent = nullptr);
    ~Tcp_transport() override;

    bool start(QString &error) override;
    QByteArray description() const override;
    bool in_session() const override;
    void write(const QByteArray &bytes) override;
    qint64 pending_bytes() const override;
    void end_session() override;
    void reset_session() override;

private:
    void take_connection();
    void forget_client();

    QHostAddress address;
    quint16 port;
    QTcpServer server;
    QPointer<QTcpSocket> client;
};
