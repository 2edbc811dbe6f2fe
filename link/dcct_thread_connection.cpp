// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/dcct_thread.h"

#include "link/command.h"

#include <QHostAddress>
#include <QMutexLocker>
#include <QTcpSocket>
#include <QTimer>

#include <cmath>
#include <limits>

// Opening, greeting and losing the link: the worker's run() and the transport's handlers.

namespace {

constexpr int connect_timeout_ms = 3000;
// Caps what Qt buffers between two ticks, and so what one tick reads. At 100 000 samples/s a
// tick of 80 ms brings about 400 KB; this takes some 100 MB/s, while keeping a runaway unit
// from filling memory: beyond it TCP pushes back.
constexpr qint64 read_buffer_size = 8 * 1024 * 1024;

int tcp_error_code(QAbstractSocket::SocketError error)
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

void Dcct_thread::run()
{
    tcp_error_reported = false;
    serial_loss_reported = false;
    link_lost = false;
    greeted = false;
    unanswered_exchanges = 0;
    own_time_base = std::numeric_limits<double>::quiet_NaN();
    pending_batch = Sample_batch();
    timer = new QTimer;
    connect(timer, &QTimer::timeout, this, &Dcct_thread::process, Qt::DirectConnection);
    if (is_tcp ? open_tcp() : open_serial()) {
        command = new Command(socket, serial, &reply_timeout, is_tcp);
        command->transfer_limits = transfer_limits;
        if (greet()) {
            greeted = true;
            timer->start(period);
            exec();
        }
    }
    // An acquisition the unit goes on with is over for this link.
    if (!link_lost && !std::isnan(own_time_base))
        announce_acquisition_end();
    // The transport lives in this thread, so it is taken down here, before the thread ends.
    release_transport();
}

bool Dcct_thread::open_tcp()
{
    socket = new QTcpSocket;
    socket->setReadBufferSize(read_buffer_size);
    socket->connectToHost(QHostAddress(host_address), tcp_port.toUShort(), QIODevice::ReadWrite);
    connect(socket, &QAbstractSocket::stateChanged, this, &Dcct_thread::connection_tcp_changed,
        Qt::DirectConnection);
    connect(socket, &QAbstractSocket::errorOccurred, this, &Dcct_thread::connection_tcp_error,
        Qt::DirectConnection);
    if (socket->waitForConnected(connect_timeout_ms))
        return true;
    if (!tcp_error_reported)
        connection_tcp_error(socket->error());
    return false;
}

bool Dcct_thread::open_serial()
{
    serial = new QSerialPort;
    serial->setPortName(port_name);
    serial->setReadBufferSize(read_buffer_size);
    serial->clearError();
    connect(serial, &QSerialPort::errorOccurred, this, &Dcct_thread::connection_serial_handler,
        Qt::DirectConnection);
    if (!serial->open(QIODevice::ReadWrite))
        return false;
    connection_serial_handler(QSerialPort::NoError);
    return true;
}

bool Dcct_thread::greet()
{
    // A unit left streaming by an earlier session buries its answers in sample lines, so the
    // greeting looks past them.
    command->send_amid_stream(QStringLiteral(" "), false, Command::Reply_line::any);
    // A late answer to the first blank shows the unit answers as well as one to the second:
    // a silent unit is told after two reply time-outs, not three.
    command->forget_owed_reply();
    const int greeting
        = command->send_amid_stream(QStringLiteral(" "), false, Command::Reply_line::any);
    command->clear_stream();
    if (link_lost || isInterruptionRequested())
        return false;
    if (greeting == Reply_class::none) {
        if (is_tcp)
            connection_tcp_error(QAbstractSocket::UnknownSocketError);
        else
            connection_serial_handler(QSerialPort::UnknownError);
        return false;
    }
    for (int i = 0; i < 2; ++i) {
        command->send_amid_stream(
            QStringLiteral("PRINT:OFF"), false, Command::Reply_line::acknowledgement);
        command->clear_stream();
    }
    int status_class = Reply_class::none;
    for (int i = 0; i < 3; ++i)
        status_class = command->send(QStringLiteral("STATUS:?"));
    if (link_lost)
        return false;
    if (status_class != Reply_class::data)
        return true;

    const bool acquiring = parse_hex_word(command->reply) & 1u;
    if (!acquiring) {
        for (Command_id id : {Command_id::query_version, Command_id::query_status,
                 Command_id::query_korvex_name, Command_id::query_dcct_des})
            enqueue_command(id);
        return true;
    }
    for (Command_id id :
        {Command_id::query_version, Command_id::query_korvex_name, Command_id::query_dcct_des,
            Command_id::query_acq_type, Command_id::query_frequency, Command_id::query_status}) {
        enqueue_command(id);
        process();
    }
    if (link_lost)
        return false;
    const Dcct_data copy = copy_of_data();
    emit status_updated(copy);
    emit korvex_is_acquiring(copy);
    return true;
}

void Dcct_thread::release_transport()
{
    delete command;
    command = nullptr;
    if (socket) {
        disconnect(socket, nullptr, this, nullptr);
        socket->close();
        delete socket;
        socket = nullptr;
    }
    if (serial) {
        disconnect(serial, nullptr, this, nullptr);
        serial->close();
        delete serial;
        serial = nullptr;
    }
    delete timer;
    timer = nullptr;
}

void Dcct_thread::onFinished()
{
    is_connected = false;
    {
        QMutexLocker lock(&data_mutex);
        data.reset();
    }
    connection_state = Connection_code::closed;
    emit connection_changed(Connection_code::closed, false);
}

void Dcct_thread::connection_tcp_changed(QAbstractSocket::SocketState state)
{
    if (state == QAbstractSocket::ConnectedState) {
        connection_state = Connection_code::connected;
        is_connected = true;
        emit connection_changed(Connection_code::connected, true);
    } else if (state == QAbstractSocket::UnconnectedState) {
        connection_state = Connection_code::closed;
        disconnect(socket, nullptr, this, nullptr);
        lose_link();
        emit connection_changed(Connection_code::closed, false);
    } else {
        emit connection_changed(connection_state, is_connected);
    }
    emit status_updated(copy_of_data());
}

void Dcct_thread::connection_tcp_error(QAbstractSocket::SocketError error)
{
    tcp_error_reported = true;
    const int code = tcp_error_code(error);
    if (code == Connection_code::timeout) {
        connection_state = code;
        emit connection_changed(code, is_connected);
        return;
    }
    lose_link();
    emit connection_changed(code, false);
    emit status_updated(copy_of_data());
}

void Dcct_thread::lose_link()
{
    link_lost = true;
    if (timer)
        timer->stop();
    is_connected = false;
    if (!std::isnan(own_time_base))
        announce_acquisition_end();
    own_time_base = std::numeric_limits<double>::quiet_NaN();
    {
        QMutexLocker lock(&data_mutex);
        data.reset();
        pending_batch = Sample_batch();
    }
    // Nothing can come over a lost link: the run ends, so that the next start connects anew.
    quit();
}

void Dcct_thread::connection_serial_handler(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::NoError:
        // The port also signals NoError while it opens, before it can be used; the link is up
        // once run() has opened it, and that is reported once.
        if (!serial->isOpen() || is_connected)
            return;
        connection_state = Connection_code::connected;
        is_connected = true;
        emit connection_changed(Connection_code::connected, true);
        return;
    case QSerialPort::PermissionError:
    case QSerialPort::OpenError:
        timer->stop();
        is_connected = false;
        emit connection_changed(error == QSerialPort::PermissionError
                ? Connection_code::serial_permission_error
                : Connection_code::serial_open_error,
            false);
        return;
    case QSerialPort::TimeoutError:
        connection_state = Connection_code::timeout;
        emit connection_changed(Connection_code::timeout, is_connected);
        return;
    case QSerialPort::UnknownError:
        disconnect(serial, nullptr, this, nullptr);
        serial->close();
        lose_link();
        emit connection_changed(Connection_code::serial_not_answering, false);
        return;
    case QSerialPort::ReadError:
    case QSerialPort::ResourceError:
        if (serial->isOpen()) {
            close_lost_serial_port();
            return;
        }
        break;
    default:
        break;
    }
    if (!serial->isOpen()) {
        // Failing to open the port at all (it does not exist, for one) is an open error too.
        timer->stop();
        is_connected = false;
        emit connection_changed(Connection_code::serial_open_error, false);
        return;
    }
    emit connection_changed(connection_state, is_connected);
}

void Dcct_thread::close_lost_serial_port()
{
    // The other end went away (adapter unplugged, peer closed). Left open, the port repeats
    // the error in a busy loop; closed, it reports nothing more.
    if (serial_loss_reported)
        return;
    serial_loss_reported = true;
    disconnect(serial, nullptr, this, nullptr);
    serial->close();
    connection_state = Connection_code::closed;
    lose_link();
    emit connection_changed(Connection_code::closed, false);
}
