// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/tcp_link_transport.h"

#include "link/connection_code.h"
#include "link/link_read_buffer.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <algorithm>

#include <sys/ioctl.h>
#include <sys/socket.h>

namespace {

constexpr int connect_timeout_ms = 3000;
// Bounds the draining of stale input from a unit that never stops talking.
constexpr int stale_drain_rounds = 64;

// Asks the operating system how many received bytes Qt has not fetched yet, without consuming
// them. A failed query counts as nothing waiting, which ends the drain loop in
// discard_waiting_input().
int kernel_bytes_waiting(const QTcpSocket *socket)
{
    int waiting = 0;
    if (::ioctl(int(socket->socketDescriptor()), FIONREAD, &waiting) != 0)
        return 0;
    return waiting;
}

Connection_code error_code(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::HostNotFoundError:
        return Connection_code::host_not_found;
    case QAbstractSocket::ConnectionRefusedError:
        return Connection_code::connection_refused;
    case QAbstractSocket::SocketTimeoutError:
        return Connection_code::timeout;
    default:
        return Connection_code::network_error;
    }
}

} // namespace

Tcp_link_transport::Tcp_link_transport(
    const QString &host, const QString &tcp_port, QObject *parent)
    : Link_transport(parent), host(host), tcp_port(tcp_port)
{ }

Tcp_link_transport::~Tcp_link_transport()
{
    close();
}

bool Tcp_link_transport::open()
{
    socket = new QTcpSocket(this);
    wake_bytes = 1;
    socket->setReadBufferSize(link_read_buffer_size);
    socket->connectToHost(QHostAddress(host), tcp_port.toUShort(), QIODevice::ReadWrite);
    connect(socket, &QAbstractSocket::stateChanged, this, &Tcp_link_transport::state_changed);
    connect(socket, &QAbstractSocket::errorOccurred, this, &Tcp_link_transport::socket_error);
    if (socket->waitForConnected(connect_timeout_ms))
        return true;
    if (!error_told)
        socket_error(socket->error());
    return false;
}

QIODevice *Tcp_link_transport::device() const
{
    return socket;
}

void Tcp_link_transport::write_line(const QString &text, Request_bytes)
{
    // The reply must wake the exchange's waits however short it is.
    wake_reader_at(1);
    socket->write((text + QLatin1Char('\r')).toLatin1());
    socket->flush();
}

void Tcp_link_transport::discard_waiting_input()
{
    wake_reader_at(1);
    socket->readAll();
    // Bytes still in the kernel are just as stale as those Qt has buffered. Only wait when the
    // kernel holds some: a wait that runs out is reported as a socket time-out.
    for (int round = 0; round < stale_drain_rounds && kernel_bytes_waiting(socket) > 0
         && socket->waitForReadyRead(0);
         ++round)
        socket->readAll();
}

void Tcp_link_transport::wake_reader_at(int bytes)
{
    const int wanted = std::max(bytes, 1);
    if (!socket || wanted == wake_bytes || socket->socketDescriptor() < 0)
        return;
    // Polls wait for this many bytes (or the peer's end); a read takes whatever is there.
    if (::setsockopt(
            int(socket->socketDescriptor()), SOL_SOCKET, SO_RCVLOWAT, &wanted, sizeof wanted)
        == 0)
        wake_bytes = wanted;
}

void Tcp_link_transport::take_waiting_input()
{
    wake_reader_at(1);
    // Only waits when the kernel holds bytes, so the wait never runs out (which the socket
    // would report as a time-out).
    if (socket && socket->isOpen() && kernel_bytes_waiting(socket) > 0)
        socket->waitForReadyRead(0);
}

void Tcp_link_transport::unit_not_answering()
{
    socket_error(QAbstractSocket::UnknownSocketError);
}

void Tcp_link_transport::close()
{
    if (!socket)
        return;
    // The signals are cut before closing: otherwise the change to the unconnected state would emit
    // link_lost() for an end asked for here.
    disconnect(socket, nullptr, this, nullptr);
    socket->close();
    delete socket;
    socket = nullptr;
}

void Tcp_link_transport::keep_last_bytes()
{
    if (socket->isOpen())
        last_bytes += socket->readAll();
}

void Tcp_link_transport::state_changed(QAbstractSocket::SocketState state)
{
    if (state == QAbstractSocket::ConnectedState) {
        emit link_up();
    } else if (state == QAbstractSocket::UnconnectedState) {
        keep_last_bytes();
        disconnect(socket, nullptr, this, nullptr);
        emit link_lost(Connection_code::closed);
    } else {
        emit link_unchanged();
    }
}

void Tcp_link_transport::socket_error(QAbstractSocket::SocketError error)
{
    error_told = true;
    const Connection_code code = error_code(error);
    if (code == Connection_code::timeout) {
        emit timed_out();
        return;
    }
    keep_last_bytes();
    emit link_lost(code);
}
