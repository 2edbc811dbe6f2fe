// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sim/transport.h"

#include <QSocketNotifier>
#include <QTimer>
#include <memory>

// A unit reached over a serial line, simulated by a pseudo-terminal. The
// program opens the slave side (through a stable symbolic link); the unit
// keeps the master. While no client holds the slave, the master reports a
// hang-up on every poll, so it is then only looked at on a slow timer.
class Pty_transport : public Transport
{
    Q_OBJECT

public:
    Pty_transport(const QString &link_path, QObject *parent = nullptr);
    ~Pty_transport() override;

    bool start(QString &error) override;
    QByteArray description() const override;
    bool in_session() const override { return peer_present; }
    void write(const QByteArray &bytes) override;
    qint64 pending_bytes() const override { return outgoing.size(); }
    void end_session() override;

    QString slave_path() const { return slave; }

private:
    bool open_master(QString &error);
    void close_master();
    bool point_link(QString &error);
    void remove_link();
    void read_available();
    void write_pending();
    void look_for_peer();
    void peer_gone();
    void flush_slave_input();
    void replace_pty();

    QString link_path;
    QString slave;
    int master = -1;
    bool peer_present = false;
    bool replacing = false;
    QByteArray outgoing;
    std::unique_ptr<QSocketNotifier> read_notifier;
    std::unique_ptr<QSocketNotifier> write_notifier;
    QTimer peer_poll;
};
