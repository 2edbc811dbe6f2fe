// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/command.h"

#include "link/dcct_data.h"
#include "link/sample_line.h"
#include "link/transfer_assembler.h"

#include <QElapsedTimer>
#include <QIODevice>
#include <QThread>

#include <algorithm>

namespace {

// A request is at most this many reads long before it counts as never complete.
constexpr int reply_reads = 6;
constexpr qint64 stream_read_piece = 256 * 1024;

} // namespace

Command::Command(Link_transport *transport, const int *reply_timeout, QObject *parent)
    : QObject(parent), transport(transport), reply_timeout(*reply_timeout)
{ }

bool Command::is_single_line(const QString &text)
{
    return !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QChar(0));
}

QIODevice *Command::device() const
{
    return transport->device();
}

bool Command::transport_open() const
{
    const QIODevice *wire = device();
    return wire && wire->isOpen();
}

bool Command::interrupted()
{
    return QThread::currentThread()->isInterruptionRequested();
}

void Command::note_outcome(bool answered, bool bytes_arrived, bool line_ended)
{
    if (bytes_arrived)
        unit_silent = false;
    // A reply of two lines was answered, wrongly; only a reply never ended may still come.
    reply_owed = !answered && !line_ended && !unit_silent;
}

void Command::prepare_request()
{
    if (reply_owed) {
        reply_owed = false;
        // The late reply ends with its "\r"; whatever else comes with it goes with it.
        bool line_end = false;
        bool any_byte = false;
        QElapsedTimer waited;
        waited.start();
        while (!line_end && !interrupted()) {
            const qint64 left = reply_timeout - waited.elapsed();
            if (left <= 0 || !transport_open() || !device()->waitForReadyRead(int(left)))
                break;
            any_byte = true;
            line_end = device()->readAll().contains('\r');
        }
        unit_silent = !any_byte;
    }
    transport->discard_waiting_input();
    stream_splitter.clear();
}

int Command::send(const QString &text, Request_bytes bytes, Expected_reply expected)
{
    reply.clear();
    if (!is_single_line(text) || !transport_open() || interrupted())
        return Reply_class::none;
    prepare_request();
    transport->write_line(text, bytes);

    Reply_assembler received(expected);
    bool complete = false;
    bool any_byte = false;
    for (int read = 0; read < reply_reads && !complete && !interrupted(); ++read) {
        // A port closed under us (the unit went away) would otherwise sit out the time-out.
        const bool bytes_arrived = transport_open() && device()->waitForReadyRead(reply_timeout);
        if (bytes_arrived)
            received.take(device()->readAll());
        any_byte = any_byte || bytes_arrived;
        complete = received.complete();
        if (!bytes_arrived)
            break;
    }
    complete = complete || received.complete_when_no_more_comes();
    note_outcome(complete, any_byte, received.answer().contains(QLatin1Char('\r')));
    if (!complete) {
        reply = received.text();
        return Reply_class::none;
    }
    return classify_reply(received.answer(), reply);
}

int Command::send_amid_stream(const QString &text, bool stream_running, Reply_line wanted)
{
    reply.clear();
    if (!is_single_line(text) || !transport_open() || interrupted())
        return Reply_class::none;
    if (stream_running) {
        take_into_stream_buffer();
        split_stream();
    } else {
        prepare_request();
    }
    transport->write_line(text, Request_bytes::as_typed);

    // The lines waiting before the request went out are filed already: the answer is in what
    // follows.
    stream_splitter.expect_reply(wanted);
    QElapsedTimer waited;
    waited.start();
    bool any_byte = false;
    for (split_stream(); !stream_splitter.has_reply(); split_stream()) {
        const qint64 left = reply_timeout - waited.elapsed();
        const bool flooded = stream_lines() > amid_stream_line_limit;
        if (left <= 0 || flooded || interrupted() || !transport_open()
            || !device()->waitForReadyRead(int(left))) {
            stream_splitter.take_reply();
            if (!stream_running)
                note_outcome(false, any_byte, false);
            return Reply_class::none;
        }
        any_byte = true;
        take_into_stream_buffer();
    }
    note_outcome(true, true, true);
    return classify_reply(QString::fromLatin1(stream_splitter.take_reply()), reply);
}

bool Command::send_listing(
    const QString &text, qint64 expected_size, const std::function<void(qint64)> &on_progress)
{
    chunks.clear();
    chunks_cut = false;
    reply.clear();
    if (!is_single_line(text) || !transport_open() || interrupted())
        return false;
    prepare_request();
    transport->write_line(text, Request_bytes::as_listed);

    Transfer_assembler transfer(listing_size_limit);
    if (expected_size >= 0)
        transfer.expect_content_size(expected_size);
    const bool file_read = text.startsWith(QLatin1String("SD:READ:"));
    if (!file_read)
        transfer.keep_at_most_line_ends(2 * qint64(transfer_limits.name_limit) + 2);
    const qint64 time_limit = file_read ? transfer_limits.read_time_limit_ms(expected_size)
                                        : transfer_limits.listing_ms;
    QElapsedTimer running;
    running.start();
    qint64 last_report_ms = 0;
    if (on_progress)
        on_progress(0);
    bool any_byte = false;
    for (;;) {
        const qint64 left = time_limit - running.elapsed();
        if (left <= 0 || interrupted() || !transport_open()
            || !device()->waitForReadyRead(int(std::min<qint64>(left, reply_timeout)))) {
            note_outcome(false, any_byte, false);
            return false;
        }
        any_byte = true;
        switch (transfer.take(device()->readAll())) {
        case Transfer_assembler::Progress::receiving:
            if (on_progress && running.elapsed() - last_report_ms >= progress_interval_ms) {
                last_report_ms = running.elapsed();
                on_progress(transfer.received());
            }
            continue;
        case Transfer_assembler::Progress::too_large:
            note_outcome(false, true, false);
            return false;
        case Transfer_assembler::Progress::acknowledged:
            note_outcome(true, true, true);
            chunks_cut = transfer.cut();
            chunks = transfer.take_chunks();
            return true;
        }
    }
}

void Command::take_into_stream_buffer(qint64 max_bytes)
{
    QIODevice *wire = device();
    qint64 taken = 0;
    for (qint64 waiting = wire->bytesAvailable();
         waiting > 0 && !stream_splitter.has_reply() && (max_bytes < 0 || taken < max_bytes);
         waiting = wire->bytesAvailable()) {
        const qint64 got = stream_splitter.read_from(*wire, std::min(waiting, stream_read_piece));
        if (got <= 0)
            break;
        taken += got;
        // Keep the buffer to one piece plus a partial line: split as we go.
        if (stream_splitter.pending_size() > stream_read_piece)
            split_stream();
    }
}

void Command::split_stream()
{
    filer.set_layout(stream_layout);
    stream_splitter.split(stream_layout, filer);
    filer.settle();
}

bool Command::read_stream_part(qint64 max_bytes)
{
    if (!transport_open())
        return false;
    take_into_stream_buffer(max_bytes);
    split_stream();
    return device()->bytesAvailable() > 0;
}

bool Command::read_stream()
{
    if (transport_open()) {
        take_into_stream_buffer();
        split_stream();
    }
    return stream_lines() > 0;
}

void Command::file_last_bytes(const QByteArray &bytes)
{
    stream_splitter.append(bytes);
    filer.set_layout(stream_layout);
    while (stream_splitter.split(stream_layout, filer))
        stream_splitter.take_reply();
    filer.settle();
}

void Command::clear_stream()
{
    filer.drop_lines();
    chunks.clear();
}
