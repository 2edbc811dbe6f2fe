#include "dcct_thread.h"

#include "catalogue.h"
#include "command.h"
#include "listing.h"
#include "sample_buffers.h"
#include "sd_transfers.h"

#include <QHostAddress>
#include <QMutexLocker>
#include <QTcpSocket>
#include <QTimer>

#include <cmath>
#include <optional>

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

double value_or_zero(const QVector<double> &values, int index)
{
    return index < values.size() ? values[index] : 0.0;
}

} // namespace

Dcct_thread::Dcct_thread(
    bool is_tcp, const QString &host_address, int period, const QString &port_name, QObject *parent)
    : QThread(parent), host_address(host_address), port_name(port_name), is_tcp(is_tcp),
      period(period)
{
    register_dcct_data_metatype();
    qRegisterMetaType<QAbstractSocket::SocketState>("QTcpSocket::SocketState");
    qRegisterMetaType<QSerialPort::SerialPortError>("QSerialPort::SerialPortError");
    connect(this, &QThread::finished, this, &Dcct_thread::onFinished, Qt::QueuedConnection);
}

Dcct_thread::~Dcct_thread()
{
    quit();
    wait();
}

void Dcct_thread::enqueue_command(int number)
{
    // The flag and the number go in together: the worker never sees one without the other.
    QMutexLocker lock(&queue_mutex);
    pending_status = true;
    command_queue.append(number);
}

void Dcct_thread::owe_status_report()
{
    QMutexLocker lock(&queue_mutex);
    pending_status = true;
}

bool Dcct_thread::queue_worked_off() const
{
    QMutexLocker lock(&queue_mutex);
    return command_queue.isEmpty() && !in_flight;
}

bool Dcct_thread::all_performed() const
{
    QMutexLocker lock(&queue_mutex);
    return command_queue.isEmpty() && !in_flight && !pending_status;
}

void Dcct_thread::enqueue_command(int number, QString argument)
{
    QMutexLocker lock(&queue_mutex);
    command_queue.append(number);
    argument_queue.append(argument);
}

Dcct_data Dcct_thread::snapshot() const
{
    return copy_of_data();
}

int Dcct_thread::queue_length() const
{
    QMutexLocker lock(&queue_mutex);
    return command_queue.size();
}

Dcct_data Dcct_thread::copy_of_data() const
{
    QMutexLocker lock(&data_mutex);
    return data;
}

void Dcct_thread::clear_queues()
{
    QMutexLocker lock(&queue_mutex);
    command_queue.clear();
    argument_queue.clear();
}

void Dcct_thread::run()
{
    tcp_error_reported = false;
    serial_loss_reported = false;
    link_lost = false;
    unanswered_exchanges = 0;
    timer = new QTimer;
    connect(timer, &QTimer::timeout, this, &Dcct_thread::process, Qt::DirectConnection);
    if (is_tcp ? open_tcp() : open_serial()) {
        command = new Command(socket, serial, &reply_timeout, is_tcp);
        command->transfer_limits = transfer_limits;
        if (greet()) {
            timer->start(period);
            exec();
        }
    }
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
        for (int number : {67, 80, 73, 257})
            enqueue_command(number);
        return true;
    }
    for (int number : {67, 73, 257, 53, 5, 80}) {
        enqueue_command(number);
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
    QMutexLocker lock(&data_mutex);
    data.reset();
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

void Dcct_thread::quit()
{
    // An exchange in progress sees the request and gives up within one reply time-out.
    requestInterruption();
    QThread::quit();
}

void Dcct_thread::process()
{
    if (link_lost || isInterruptionRequested())
        return;
    if (streaming()) {
        // While the receivers lag, what is filed waits for them; past a bound the stream is
        // left unread, so memory stays flat and the unit is held back instead.
        const bool room = filling_buffer_size() < unpublished_limit;
        if (room && command->read_stream())
            acquire_current();
        publish_batch();
        {
            QMutexLocker lock(&queue_mutex);
            if (command_queue.isEmpty())
                return;
            const Catalogue_row *next = catalogue_row(command_queue.first());
            // While the unit streams only acquisition stop and print changes are carried out.
            if (!next || !(next->flags & Row_flag::crosses_stream)) {
                command_queue.clear();
                argument_queue.clear();
                return;
            }
        }
        perform_next();
        return;
    }
    // Samples filed as the stream stopped (print:OFF) go out once the receivers are ready.
    publish_batch();

    bool idle = false;
    {
        QMutexLocker lock(&queue_mutex);
        idle = command_queue.isEmpty();
    }
    if (!idle) {
        perform_next();
        return;
    }
    bool report_owed = false;
    {
        // Tested and cleared in one step with the queue: a plain enqueue_command in between
        // either comes before (and is performed first) or after (and owes its own report).
        QMutexLocker lock(&queue_mutex);
        if (!command_queue.isEmpty())
            return;
        report_owed = pending_status.exchange(false);
    }
    if (report_owed)
        emit status_updated(copy_of_data());
    else if (status_polling)
        enqueue_command(80);
}

int Dcct_thread::filling_buffer_size() const
{
    QMutexLocker lock(&data_mutex);
    return data.fill_b ? data.time_b.size() : data.time_a.size();
}

void Dcct_thread::perform_next()
{
    const Catalogue_row *row = nullptr;
    QString argument;
    {
        QMutexLocker lock(&queue_mutex);
        if (command_queue.isEmpty())
            return;
        row = catalogue_row(command_queue.takeFirst());
        if (!row)
            return;
        if (row->takes_argument) {
            // Callers always queue an argument with such a row; without one nothing is sent.
            if (argument_queue.isEmpty())
                return;
            argument = argument_queue.takeFirst();
        }
        in_flight = true;
    }
    perform(*row, argument);
    QMutexLocker lock(&queue_mutex);
    in_flight = false;
}

int Dcct_thread::exchange(const Catalogue_row &row, const QString &request)
{
    const int reply_class = exchange_once(row, request);
    if (reply_class == Reply_class::none && !link_lost)
        ++unanswered_exchanges;
    return reply_class;
}

int Dcct_thread::exchange_once(const Catalogue_row &row, const QString &request)
{
    if (!(row.flags & Row_flag::crosses_stream) || !(data.acquiring || data.print_on))
        return command->send(request,
            (row.flags & Row_flag::names_a_file) ? Command::Request_bytes::as_listed
                                                 : Command::Request_bytes::as_typed);
    // The unit streams, or starts or stops streaming with this request: sample lines may come
    // before and after the reply, and none of them may be lost.
    const int reply_class
        = command->send_amid_stream(request, streaming(), Command::Reply_line::acknowledgement);
    if (!link_lost && !command->stream_counter.isEmpty())
        acquire_current();
    return reply_class;
}

void Dcct_thread::perform(const Catalogue_row &row, const QString &argument)
{
    const QString request = request_text(row, argument, data.korvex_f_ver);
    switch (row.kind) {
    case Row_kind::acquisition: {
        const int reply_class = exchange(row, request);
        if (!link_lost)
            perform_acquisition(request, reply_class);
        return;
    }
    case Row_kind::sd_listing:
        perform_sd_listing();
        return;
    case Row_kind::sd_read:
        perform_sd_read(argument);
        return;
    case Row_kind::plain:
        break;
    }

    if ((row.flags & Row_flag::not_while_trigger_in) && data.trigger_in)
        return;
    if (row.flags & Row_flag::stops_timer)
        timer->stop();
    const int reply_class = exchange(row, request);
    if (link_lost)
        return;
    if (row.apply) {
        const Exchange result {request, reply_class, command->reply};
        QMutexLocker lock(&data_mutex);
        row.apply(data, result);
    }
    if (row.flags & Row_flag::stops_timer)
        timer->start(period);
    if (row.flags & Row_flag::sets_stream_layout)
        command->stream_layout = data.acq_type;
    if ((row.flags & Row_flag::error_query_follows) && data.error)
        perform(*catalogue_row(82), QString());
}

void Dcct_thread::perform_acquisition(const QString &request, int reply_class)
{
    const bool accepted = reply_class == Reply_class::ack;
    if (request.contains(QLatin1String("ON"))) {
        if (accepted) {
            {
                QMutexLocker lock(&data_mutex);
                data.acquiring = true;
            }
            clear_queues();
        }
        emit korvex_start_acquire(copy_of_data());
        return;
    }
    if (!accepted)
        return;
    // The last samples would otherwise never reach a reader.
    publish_batch(true);
    QMutexLocker lock(&data_mutex);
    data.acquiring = false;
    clear_sample_buffers(data);
}

void Dcct_thread::perform_sd_listing()
{
    {
        QMutexLocker lock(&data_mutex);
        data.sd_file_sizes.clear();
        data.sd_files.clear();
        data.sd_listing_complete = false;
        data.sd_listing_cut = false;
    }
    const Sd_listing listing = read_sd_listing(*command);
    if (link_lost)
        return;
    QMutexLocker lock(&data_mutex);
    data.sd_files = listing.names;
    data.sd_file_sizes = listing.sizes;
    data.sd_listing_complete = listing.complete;
    data.sd_listing_cut = listing.cut;
}

void Dcct_thread::perform_sd_read(const QString &name)
{
    timer->stop();
    double known_size = -1.0;
    {
        QMutexLocker lock(&data_mutex);
        data.sd_file_lines.clear();
        data.sd_read_complete = false;
        const int listed = data.sd_files.indexOf(name);
        if (listed >= 0)
            known_size = data.sd_file_sizes.value(listed, -1.0);
    }
    // A name the unit would read as more than one request is never sent.
    const Sd_file file
        = Command::is_single_line(name) ? read_sd_file(*command, name, known_size) : Sd_file();
    if (link_lost)
        return;
    {
        QMutexLocker lock(&data_mutex);
        data.sd_file_lines = file.content;
        data.sd_read_complete = file.complete;
    }
    emit file_read(copy_of_data());
    timer->start(period);
}

void Dcct_thread::acquire_current()
{
    QMutexLocker lock(&data_mutex);
    apply_sample_status(data, command->stream_status & 0xFFu);
    const int lines = command->stream_counter.size();
    if (lines == 0)
        return;
    // An unusable rate would make every time infinite or negative: count samples instead.
    const double rate = usable_frequency(data.frequency);
    const double frequency = rate > 0 ? rate : 1.0;
    for (int line = 0; line < lines; ++line)
        file_stream_line(line, frequency);
    lock.unlock();
    command->clear_stream();
}

void Dcct_thread::file_stream_line(int line, double frequency)
{
    const Sample_buffer buffer = filling_buffer(data);
    const double counter = command->stream_counter[line];
    const double time = counter == 1.0 ? 0.0 : counter / frequency;
    buffer.time->append(std::isfinite(time) ? time : counter);
    data.current = command->stream_current[line];
    buffer.current->append(data.current);
    if (data.acq_type > 7)
        return;
    if (data.acq_type & Channel::head) {
        data.head_temp = value_or_zero(command->stream_head, line);
        buffer.head_temp->append(data.head_temp);
    }
    if (data.acq_type & Channel::ext) {
        data.ext_temp = value_or_zero(command->stream_ext, line);
        buffer.ext_temp->append(data.ext_temp);
    }
    if (data.acq_type & Channel::adc) {
        data.adc_temp = value_or_zero(command->stream_adc, line);
        buffer.adc_temp->append(data.adc_temp);
    }
}

void Dcct_thread::publish_batch(bool even_if_unconsumed)
{
    std::optional<Dcct_data> batch;
    {
        QMutexLocker lock(&data_mutex);
        if (filling_buffer(data).size() == 0)
            return;
        if (unconsumed_batches > 0 && !even_if_unconsumed)
            return;
        data.fill_b = !data.fill_b;
        filling_buffer(data).release();
        batch.emplace(data);
    }
    // The receipt is queued to the owner's thread behind the batch: when it runs, the receivers
    // there have had the batch, whatever they keep of it.
    ++unconsumed_batches;
    emit data_updated(*batch);
    // The copy shares the vectors; the second signal takes it over instead of copying again.
    emit status_updated(std::move(*batch));
    QMetaObject::invokeMethod(
        this, [this] { --unconsumed_batches; }, Qt::QueuedConnection);
}
