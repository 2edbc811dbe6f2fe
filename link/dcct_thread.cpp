// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/dcct_thread.h"

#include "link/catalogue.h"
#include "link/command.h"
#include "link/link_transport.h"
#include "link/sd_transfers.h"
#include "link/sink_backlog.h"

#include <QAbstractSocket>
#include <QDateTime>
#include <QMutexLocker>
#include <QScopedValueRollback>
#include <QSerialPort>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double no_time_base = std::numeric_limits<double>::quiet_NaN();
// What one turn of the worker's event loop reads of the stream at most.
constexpr qint64 read_part_bytes = 256 * 1024;
// A batch this large is published without waiting for the tick.
constexpr int full_batch_samples = 64 * 1024;
// While the unit streams and nothing is asked of it, arrived bytes wake the thread only once
// this many wait (or at the tick): a unit that writes every few milliseconds would otherwise
// cost a wake-up, a context switch and a window update each time.
constexpr int stream_wake_bytes = 128 * 1024;

double now_epoch_seconds()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

} // namespace

Dcct_thread::Dcct_thread(const Link_address &address, int period, QObject *parent)
    : QThread(parent), address(address), period(period), owner_time_base(no_time_base),
      own_time_base(no_time_base)
{
    register_dcct_data_metatype();
    register_sample_batch_metatype();
    register_connection_code_metatype();
    qRegisterMetaType<QAbstractSocket::SocketState>("QTcpSocket::SocketState");
    qRegisterMetaType<QSerialPort::SerialPortError>("QSerialPort::SerialPortError");
    connect(this, &QThread::finished, this, &Dcct_thread::onFinished, Qt::QueuedConnection);
}

Dcct_thread::~Dcct_thread()
{
    quit();
    wait();
}

void Dcct_thread::enqueue_command(Command_id id)
{
    // The flag and the command go in together: the worker never sees one without the other.
    QMutexLocker lock(&queue_mutex);
    pending_status = true;
    command_queue.append(id);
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

void Dcct_thread::enqueue_command(Command_id id, QString argument)
{
    QMutexLocker lock(&queue_mutex);
    command_queue.append(id);
    argument_queue.append(argument);
}

void Dcct_thread::set_time_base(double epoch_seconds)
{
    owner_time_base = std::isfinite(epoch_seconds) ? epoch_seconds : no_time_base;
}

void Dcct_thread::pace_by(QObject *receiver)
{
    std::lock_guard<std::mutex> lock(pace_mutex);
    pacer = receiver;
    unreceived = std::make_shared<std::atomic<int>>(0);
}

void Dcct_thread::hold_for(std::weak_ptr<const Sink_backlog> backlog)
{
    std::lock_guard<std::mutex> lock(pace_mutex);
    holds.push_back(std::move(backlog));
}

Dcct_thread::Lossless_sinks Dcct_thread::lossless_sinks()
{
    std::lock_guard<std::mutex> lock(pace_mutex);
    Lossless_sinks sinks;
    for (auto it = holds.begin(); it != holds.end();) {
        const std::shared_ptr<const Sink_backlog> backlog = it->lock();
        if (!backlog) {
            it = holds.erase(it);
            continue;
        }
        sinks.connected = true;
        sinks.any_full = sinks.any_full || backlog->full();
        ++it;
    }
    return sinks;
}

bool Dcct_thread::room_for_stream()
{
    return unpublished_samples() < unpublished_limit && !lossless_sinks().any_full;
}

void Dcct_thread::forget_time_base()
{
    owner_time_base = no_time_base;
    own_time_base = no_time_base;
    last_counter = no_time_base;
}

double Dcct_thread::time_base_for(double counter, double frequency)
{
    if (std::isnan(own_time_base)) {
        // A unit found acquiring: its first sample dates counter 0 back.
        const double since_start = counter / frequency;
        own_time_base = now_epoch_seconds() - (std::isfinite(since_start) ? since_start : 0.0);
        ++acquisition_number;
        last_counter = no_time_base;
    }
    const double owner = owner_time_base;
    return std::isnan(owner) ? own_time_base : owner;
}

void Dcct_thread::announce_acquisition_end(bool by_loss)
{
    Sample_batch end;
    end.unit = this;
    end.acquisition = acquisition_number;
    end.acquisition_ended = true;
    end.link_lost = by_loss;
    emit samples_published(end);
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
    const QScopedValueRollback<bool> in_turn(performing, true);
    if (streaming()) {
        // While the pacing receiver or a lossless sink lags, what is filed waits for it; past a
        // bound the stream is left unread, so memory stays flat and the unit is held back
        // instead.
        if (room_for_stream()) {
            // Bytes fewer than the wake-up mark wait for the tick, which takes them all.
            transport->take_waiting_input();
            if (link_lost)
                return;
            if (command->read_stream())
                acquire_current();
        }
        publish_batch();
        {
            QMutexLocker lock(&queue_mutex);
            if (command_queue.isEmpty()) {
                // Nothing is asked of the unit until the next tick: until then only a good part
                // of the stream, or the end of the wire, wakes the thread.
                transport->wake_reader_at(stream_wake_bytes);
                return;
            }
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
    if (trailing_samples)
        take_trailing_samples();
    // Samples filed as the stream stopped (print:OFF) go out once the pacing receiver is ready.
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
        // Until the report is out, the work it reports on is not all done.
        in_flight = report_owed;
    }
    if (report_owed) {
        emit status_updated(copy_of_data());
        QMutexLocker lock(&queue_mutex);
        in_flight = false;
    } else if (status_polling) {
        enqueue_command(Command_id::query_status);
    }
}

void Dcct_thread::stream_arrived()
{
    if (stream_read_posted || !transport)
        return;
    // readyRead also comes from inside the waits of an exchange, whose reply must not be read
    // here: the read is then posted, so it runs from the event loop, after the exchange.
    if (performing)
        post_stream_read();
    else
        read_arrived_stream();
}

void Dcct_thread::post_stream_read()
{
    stream_read_posted = true;
    QMetaObject::invokeMethod(
        transport.get(), [this] { read_arrived_stream(); }, Qt::QueuedConnection);
}

void Dcct_thread::read_arrived_stream()
{
    stream_read_posted = false;
    if (link_lost || isInterruptionRequested() || !command || !streaming())
        return;
    // Past a bound the stream waits for the pacing receiver or a lossless sink (and TCP holds
    // the unit back); the tick looks again.
    if (!room_for_stream())
        return;
    const bool more = command->read_stream_part(read_part_bytes);
    if (command->stream_lines() > 0)
        acquire_current();
    // A fast unit fills a batch long before the tick: it goes out as soon as it is full, so the
    // bound on what waits is not reached between two ticks.
    if (unpublished_samples() >= full_batch_samples)
        publish_batch();
    // The rest waits for the next turn, so other work is not starved.
    if (more)
        post_stream_read();
}

int Dcct_thread::unpublished_samples() const
{
    QMutexLocker lock(&data_mutex);
    return pending_batch.size();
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
    // No wait of the exchange may sit out the stream's wake-up mark.
    transport->wake_reader_at(1);
    // A request that crosses the stream files the samples before its reply; any other one
    // drops what waits, so the stopped acquisition takes it and ends first.
    const bool trailing_until_reply = trailing_samples && (row->flags & Row_flag::crosses_stream)
        && row->kind != Row_kind::acquisition;
    if (trailing_samples && !trailing_until_reply) {
        if (command->read_stream())
            acquire_current();
        end_stopped_acquisition();
    }
    perform(*row, argument);
    if (trailing_until_reply && trailing_samples)
        end_stopped_acquisition();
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
                                                 : Command::Request_bytes::as_typed,
            (row.flags & Row_flag::answers_with_data) ? Expected_reply::data : Expected_reply::any);
    // The unit streams, or starts or stops streaming with this request: sample lines may come
    // before and after the reply, and none of them may be lost.
    const int reply_class = command->send_amid_stream(
        request, streaming() || trailing_samples, Command::Reply_line::acknowledgement);
    // Counter 0 is taken as the moment the unit acknowledged its start; samples that came with
    // the acknowledgement are filed against that base already.
    if (row.kind == Row_kind::acquisition && reply_class == Reply_class::ack
        && request.contains(QLatin1String("ON"))) {
        own_time_base = now_epoch_seconds();
        ++acquisition_number;
        last_counter = no_time_base;
    }
    if (!link_lost && command->stream_lines() > 0)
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
    if (reply_class == Reply_class::nak) {
        QMutexLocker lock(&data_mutex);
        ++data.refusals[int(row.id)];
    }
    if (row.apply) {
        // A failed exchange tells nothing: what arrived (part of a line, two lines) is no
        // answer, and the row reads what a silent unit gives.
        const Exchange result {
            request, reply_class, reply_class == Reply_class::none ? QString() : command->reply};
        QMutexLocker lock(&data_mutex);
        row.apply(data, result);
    }
    if (row.flags & Row_flag::stops_timer)
        timer->start(period);
    if (row.flags & Row_flag::sets_stream_layout)
        command->stream_layout = data.acq_type;
    if ((row.flags & Row_flag::error_query_follows) && data.error)
        perform(*catalogue_row(Command_id::query_errors), QString());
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
    if (accepted) {
        // What came up to the acknowledgement goes out with the stop's report, so receivers
        // that leave at the stop have it.
        publish_batch(true);
        {
            QMutexLocker lock(&data_mutex);
            data.acquiring = false;
        }
        trailing_samples = true;
        trailing_since.start();
    }
    emit korvex_stop_acquire(copy_of_data());
}

void Dcct_thread::take_trailing_samples()
{
    if (command->read_stream())
        acquire_current();
    if (trailing_since.hasExpired(reply_timeout))
        end_stopped_acquisition();
}

void Dcct_thread::end_stopped_acquisition()
{
    trailing_samples = false;
    // The last samples would otherwise never reach a reader.
    publish_batch(true);
    announce_acquisition_end();
    forget_time_base();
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
    data.sd_files.reserve(listing.names.size());
    for (const QString &name : listing.names)
        data.sd_files.append(capped_unit_text(name));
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
    const auto report = [this](qint64 received, qint64 expected) {
        if (!link_lost)
            emit sd_read_progress(received, expected);
    };
    const Sd_file file = Command::is_single_line(name)
        ? read_sd_file(*command, name, known_size, report)
        : Sd_file();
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
