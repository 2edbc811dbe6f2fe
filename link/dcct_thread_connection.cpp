// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/dcct_thread.h"

#include "link/command.h"
#include "link/link_transport.h"

#include <QIODevice>
#include <QMutexLocker>
#include <QTimer>

#include <cmath>
#include <limits>

namespace {

bool is_hex_word(const QString &text)
{
    bool ok = false;
    text.toUInt(&ok, 16);
    return ok;
}

} // namespace

// Opening, greeting and losing the link: the worker's run() and what the transport tells.

void Dcct_thread::run()
{
    link_lost = false;
    greeted = false;
    unanswered_exchanges = 0;
    own_time_base = std::numeric_limits<double>::quiet_NaN();
    pending_batch = Sample_batch();
    timer = new QTimer;
    connect(timer, &QTimer::timeout, this, &Dcct_thread::process, Qt::DirectConnection);
    if (open_transport()) {
        command = new Command(transport.get(), &reply_timeout);
        // Sample lines go straight into the batch that is published next.
        command->file_stream_into(&pending_batch);
        command->transfer_limits = transfer_limits;
        performing = true;
        const bool greeted_unit = greet();
        performing = false;
        if (greeted_unit) {
            greeted = true;
            timer->start(period);
            exec();
        }
    }
    if (!link_lost && trailing_samples) {
        if (command->read_stream())
            acquire_current();
        end_stopped_acquisition();
    }
    // An acquisition the unit goes on with is over for this link.
    if (!link_lost && !std::isnan(own_time_base))
        announce_acquisition_end();
    // The transport lives in this thread, so it is taken down here, before the thread ends.
    release_transport();
}

bool Dcct_thread::open_transport()
{
    transport = make_link_transport(address);
    Link_transport *wire = transport.get();
    connect(wire, &Link_transport::link_up, this, &Dcct_thread::link_up, Qt::DirectConnection);
    connect(wire, &Link_transport::link_unchanged, this, &Dcct_thread::link_unchanged,
        Qt::DirectConnection);
    connect(
        wire, &Link_transport::timed_out, this, &Dcct_thread::link_timed_out, Qt::DirectConnection);
    connect(wire, &Link_transport::link_lost, this, &Dcct_thread::link_gone, Qt::DirectConnection);
    connect(
        wire, &Link_transport::open_failed, this, &Dcct_thread::open_failed, Qt::DirectConnection);
    if (!wire->open())
        return false;
    if (wire->device())
        connect(wire->device(), &QIODevice::readyRead, this, &Dcct_thread::stream_arrived,
            Qt::DirectConnection);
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
        transport->unit_not_answering();
        return false;
    }
    for (int i = 0; i < 2; ++i) {
        command->send_amid_stream(
            QStringLiteral("PRINT:OFF"), false, Command::Reply_line::acknowledgement);
        command->clear_stream();
    }
    int status_class = Reply_class::none;
    bool status_word_seen = false;
    bool other_answer_seen = false;
    for (int i = 0; i < 3; ++i) {
        status_class = command->send(
            QStringLiteral("STATUS:?"), Command::Request_bytes::as_typed, Expected_reply::data);
        const bool word = status_class == Reply_class::data && is_hex_word(command->reply);
        status_word_seen = status_word_seen || word;
        other_answer_seen = other_answer_seen
            || (status_class != Reply_class::data && status_class != Reply_class::none);
    }
    if (link_lost)
        return false;
    // Lines came, but never a status word nor an ACK or NAK: whatever sends them does not
    // answer the greeting, and is told so as a silent unit is.
    if (!status_word_seen && !other_answer_seen && status_class == Reply_class::data) {
        transport->unit_not_answering();
        return false;
    }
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
    if (transport) {
        disconnect(transport.get(), nullptr, this, nullptr);
        transport->close();
        transport.reset();
    }
    delete timer;
    timer = nullptr;
}

void Dcct_thread::publish_what_arrived()
{
    if (!command || !transport || !(streaming() || trailing_samples))
        return;
    command->file_last_bytes(transport->take_last_bytes());
    if (command->stream_lines() > 0)
        acquire_current();
    publish_batch(true);
    trailing_samples = false;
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

void Dcct_thread::report_status_after_change()
{
    if (transport->status_follows_changes())
        emit status_updated(copy_of_data());
}

void Dcct_thread::link_up()
{
    connection_state = Connection_code::connected;
    is_connected = true;
    emit connection_changed(Connection_code::connected, true);
    report_status_after_change();
}

void Dcct_thread::link_unchanged()
{
    emit connection_changed(connection_state, is_connected);
    report_status_after_change();
}

void Dcct_thread::link_timed_out()
{
    connection_state = Connection_code::timeout;
    emit connection_changed(Connection_code::timeout, is_connected);
}

void Dcct_thread::link_gone(Connection_code code)
{
    if (code == Connection_code::closed)
        connection_state = Connection_code::closed;
    lose_link();
    emit connection_changed(code, false);
    report_status_after_change();
}

void Dcct_thread::open_failed(Connection_code code)
{
    timer->stop();
    is_connected = false;
    emit connection_changed(code, false);
}

void Dcct_thread::lose_link()
{
    if (!link_lost)
        publish_what_arrived();
    link_lost = true;
    if (timer)
        timer->stop();
    is_connected = false;
    if (!std::isnan(own_time_base))
        announce_acquisition_end(true);
    own_time_base = std::numeric_limits<double>::quiet_NaN();
    {
        QMutexLocker lock(&data_mutex);
        data.reset();
        pending_batch = Sample_batch();
    }
    // Nothing can come over a lost link: the run ends, so that the next start connects anew.
    quit();
}
