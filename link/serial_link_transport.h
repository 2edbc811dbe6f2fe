// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/link_transport.h"

#include <QSerialPort>

// A unit reached over a serial port (a USB virtual COM port), with the port's default line
// settings.
class Serial_link_transport : public Link_transport
{
    Q_OBJECT

public:
    explicit Serial_link_transport(const QString &port_name, QObject *parent = nullptr);
    ~Serial_link_transport() override;

    bool open() override;
    QIODevice *device() const override;
    void write_line(const QString &text, Request_bytes bytes) override;
    void discard_waiting_input() override;
    void unit_not_answering() override;
    bool status_follows_changes() const override { return false; }
    void close() override;

private:
    void port_error(QSerialPort::SerialPortError error);
    void close_lost_port();

    QString port_name;
    QSerialPort *serial = nullptr;
    bool up_told = false;
    // A lost port repeats its error in a busy loop until it is closed.
    bool loss_told = false;
};
