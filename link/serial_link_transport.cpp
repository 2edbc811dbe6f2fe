// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/serial_link_transport.h"

#include "link/connection_code.h"
#include "link/link_read_buffer.h"

Serial_link_transport::Serial_link_transport(const QString &port_name, QObject *parent)
    : Link_transport(parent), port_name(port_name)
{ }

Serial_link_transport::~Serial_link_transport()
{
    close();
}

bool Serial_link_transport::open()
{
    serial = new QSerialPort(this);
    serial->setPortName(port_name);
    serial->setReadBufferSize(link_read_buffer_size);
    serial->clearError();
    connect(serial, &QSerialPort::errorOccurred, this, &Serial_link_transport::port_error);
    if (!serial->open(QIODevice::ReadWrite))
        return false;
    port_error(QSerialPort::NoError);
    return true;
}

QIODevice *Serial_link_transport::device() const
{
    return serial;
}

void Serial_link_transport::write_line(const QString &text, Request_bytes bytes)
{
    const QString line = text + QLatin1Char('\r');
    serial->write(bytes == Request_bytes::as_listed ? line.toLatin1() : line.toUtf8());
    serial->flush();
}

void Serial_link_transport::discard_waiting_input()
{
    serial->readAll();
    serial->clear(QSerialPort::Input);
}

void Serial_link_transport::unit_not_answering()
{
    port_error(QSerialPort::UnknownError);
}

void Serial_link_transport::close()
{
    if (!serial)
        return;
    disconnect(serial, nullptr, this, nullptr);
    serial->close();
    delete serial;
    serial = nullptr;
}

void Serial_link_transport::port_error(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::NoError:
        // The port also signals NoError while it opens, before it can be used; the link is up
        // once open() has opened it, and that is told once.
        if (!serial->isOpen() || up_told)
            return;
        up_told = true;
        emit link_up();
        return;
    case QSerialPort::PermissionError:
        emit open_failed(Connection_code::serial_permission_error);
        return;
    case QSerialPort::OpenError:
        emit open_failed(Connection_code::serial_open_error);
        return;
    case QSerialPort::TimeoutError:
        emit timed_out();
        return;
    case QSerialPort::UnknownError:
        disconnect(serial, nullptr, this, nullptr);
        serial->close();
        emit link_lost(Connection_code::serial_not_answering);
        return;
    case QSerialPort::ReadError:
    case QSerialPort::ResourceError:
        if (serial->isOpen()) {
            close_lost_port();
            return;
        }
        break;
    default:
        break;
    }
    if (!serial->isOpen()) {
        // Failing to open the port at all (it does not exist, for one) is an open error too.
        emit open_failed(Connection_code::serial_open_error);
        return;
    }
    emit link_unchanged();
}

void Serial_link_transport::close_lost_port()
{
    // The other end went away (adapter unplugged, peer closed). Left open, the port repeats
    // the error in a busy loop; closed, it tells nothing more.
    if (loss_told)
        return;
    loss_told = true;
    disconnect(serial, nullptr, this, nullptr);
    last_bytes += serial->readAll();
    serial->close();
    emit link_lost(Connection_code::closed);
}
