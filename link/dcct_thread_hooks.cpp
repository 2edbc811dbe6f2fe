// SPDX-License-Identifier: GPL-3.0-or-later
// What a link with a run() of its own (a unit reached through a broker) uses of the thread: its
// queue, its record, its connection state and its batches.
#include "link/dcct_thread.h"

#include <QMutexLocker>

#include <cmath>
#include <limits>

bool Dcct_thread::take_next_command(Command_id &id, QString &argument)
{
    QMutexLocker lock(&queue_mutex);
    while (!command_queue.isEmpty()) {
        id = command_queue.takeFirst();
        const Catalogue_row *row = catalogue_row(id);
        if (!row)
            continue;
        argument.clear();
        if (row->takes_argument) {
            if (argument_queue.isEmpty())
                continue;
            argument = argument_queue.takeFirst();
        }
        in_flight = true;
        return true;
    }
    return false;
}

void Dcct_thread::command_done()
{
    QMutexLocker lock(&queue_mutex);
    in_flight = false;
}

void Dcct_thread::report_owed_status()
{
    {
        QMutexLocker lock(&queue_mutex);
        // An idle tick has nothing in flight either: a command still waiting for its answer
        // keeps the queue unfinished.
        if (!command_queue.isEmpty() || in_flight || !pending_status.exchange(false))
            return;
        in_flight = true;
    }
    emit status_updated(copy_of_data());
    QMutexLocker lock(&queue_mutex);
    in_flight = false;
}

void Dcct_thread::tell_connection(Connection_code code, bool connected)
{
    connection_state = code;
    is_connected = connected;
    emit connection_changed(code, connected);
}

void Dcct_thread::begin_acquisition(double time_base)
{
    if (in_acquisition())
        end_acquisition();
    own_time_base = time_base;
    ++acquisition_number;
    last_counter = std::numeric_limits<double>::quiet_NaN();
}

bool Dcct_thread::in_acquisition() const
{
    return !std::isnan(own_time_base);
}

void Dcct_thread::file_samples(const Sample_batch &samples)
{
    // Told before the samples that follow the gap, not before those filed ahead of it.
    if (samples.missing_before > 0)
        publish_batch(true);
    QMutexLocker lock(&data_mutex);
    Sample_batch &batch = pending_batch;
    if (batch.isEmpty()) {
        batch = samples;
    } else {
        batch.counter += samples.counter;
        batch.time += samples.time;
        batch.seconds += samples.seconds;
        batch.current += samples.current;
        batch.head_temp += samples.head_temp;
        batch.ext_temp += samples.ext_temp;
        batch.adc_temp += samples.adc_temp;
        batch.status += samples.status;
    }
    batch.unit = this;
    batch.unit_address = address.text();
    batch.acquisition = acquisition_number;
    batch.time_base = in_acquisition() ? own_time_base : samples.time_base;
    batch.acquisition_ended = false;
    batch.link_lost = false;
}

void Dcct_thread::publish_filed(bool even_if_unconsumed)
{
    // Nothing holds the samples back at their source, so past the bound they go out anyway and
    // the sinks that may drop do so on their side.
    publish_batch(even_if_unconsumed || unpublished_samples() >= unpublished_limit);
}

void Dcct_thread::end_acquisition(bool by_loss)
{
    publish_batch(true);
    if (in_acquisition())
        announce_acquisition_end(by_loss);
    forget_time_base();
}
