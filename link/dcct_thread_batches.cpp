// SPDX-License-Identifier: GPL-3.0-or-later
// The samples a link files: dated, kept in step with the channels the record carries, cut into
// batches and published to the sinks.
#include "link/dcct_thread.h"

#include "link/command.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>

void Dcct_thread::acquire_current()
{
    QMutexLocker lock(&data_mutex);
    apply_sample_status(data, command->stream_status() & 0xFFu);
    const int lines = command->stream_lines();
    if (lines == 0)
        return;
    // An unusable rate would make every time infinite or negative: count samples instead.
    const double rate = usable_frequency(data.frequency);
    const double frequency = rate > 0 ? rate : 1.0;
    Sample_batch &batch = pending_batch;
    int first = batch.size() - lines;
    start_pending_batch(rate, first == 0);
    keep_channels_of_record(lines);
    command->take_stream_lines();
    while (first < batch.size()) {
        // Until dated, the time column holds the counters as read.
        if (!std::isnan(own_time_base) && batch.time.at(first) < last_counter) {
            // The unit's counter started again: what follows is another acquisition, with a
            // time base of its own, not a jump back in time within this one.
            Sample_batch rest = cut_off_lines(batch.size() - first);
            lock.unlock();
            publish_batch(true);
            announce_acquisition_end();
            forget_time_base();
            lock.relock();
            // The publication emptied the batch, and nothing was filed meanwhile.
            pending_batch = std::move(rest);
            start_pending_batch(rate, true);
            first = 0;
        }
        // The lines up to the next restart of the counter go in one run.
        const double *counters = batch.time.constData();
        int end = first + 1;
        while (end < batch.size() && !(counters[end] < counters[end - 1]))
            ++end;
        last_counter = counters[end - 1];
        date_stream_lines(first, end, frequency);
        first = end;
    }
}

void Dcct_thread::start_pending_batch(double rate, bool fresh)
{
    if (fresh) {
        pending_batch.unit = this;
        pending_batch.unit_name = data.korvex_name;
        pending_batch.unit_address = address.text();
        pending_batch.firmware = data.korvex_f_ver;
        pending_batch.head = data.dcct_des;
        pending_batch.acq_type = data.acq_type;
    }
    // The last rate and base filed with count for the whole batch.
    pending_batch.frequency = rate;
}

namespace {

// The last lines of a channel column: padded with zeros when they were filed without the
// channel, taken off when the record does not carry it. Their last value, or 0.
double keep_channel(QVector<double> &column, bool filed, bool kept, int lines)
{
    if (filed && !kept)
        column.resize(column.size() - lines);
    else if (!filed && kept)
        column.resize(column.size() + lines);
    return kept && filed ? column.last() : 0.0;
}

// Moves the last lines of a column into an empty one.
template<typename T>
void move_tail(QVector<T> &from, QVector<T> &to, int lines)
{
    const int at = from.size() - lines;
    to = QVector<T>(from.constBegin() + at, from.constEnd());
    from.resize(at);
}

} // namespace

void Dcct_thread::keep_channels_of_record(int lines)
{
    const quint32 layout = command->stream_lines_layout();
    const auto filed = [layout](quint32 channel) {
        return layout <= 7 && (layout & channel);
    };
    const quint32 record = data.acq_type;
    const auto kept = [record](quint32 channel) {
        return record <= 7 && (record & channel);
    };
    Sample_batch &batch = pending_batch;
    data.current = batch.current.last();
    const double head
        = keep_channel(batch.head_temp, filed(Channel::head), kept(Channel::head), lines);
    const double ext = keep_channel(batch.ext_temp, filed(Channel::ext), kept(Channel::ext), lines);
    const double adc = keep_channel(batch.adc_temp, filed(Channel::adc), kept(Channel::adc), lines);
    if (kept(Channel::head))
        data.head_temp = head;
    if (kept(Channel::ext))
        data.ext_temp = ext;
    if (kept(Channel::adc))
        data.adc_temp = adc;
}

Sample_batch Dcct_thread::cut_off_lines(int lines)
{
    Sample_batch &batch = pending_batch;
    Sample_batch rest;
    move_tail(batch.counter, rest.counter, lines);
    move_tail(batch.time, rest.time, lines);
    move_tail(batch.current, rest.current, lines);
    move_tail(batch.status, rest.status, lines);
    const quint32 record = data.acq_type;
    if (record <= 7 && (record & Channel::head))
        move_tail(batch.head_temp, rest.head_temp, lines);
    if (record <= 7 && (record & Channel::ext))
        move_tail(batch.ext_temp, rest.ext_temp, lines);
    if (record <= 7 && (record & Channel::adc))
        move_tail(batch.adc_temp, rest.adc_temp, lines);
    return rest;
}

void Dcct_thread::date_stream_lines(int first, int end, double frequency)
{
    Sample_batch &batch = pending_batch;
    double *times = batch.time.data();
    const double base = time_base_for(times[first], frequency);
    batch.time_base = base;
    batch.acquisition = acquisition_number;
    batch.seconds.resize(end);
    double *seconds = batch.seconds.data();
    for (int i = first; i < end; ++i) {
        const double counter = times[i];
        const double since_base = counter / frequency;
        const double time = counter == 1.0 ? 0.0 : since_base;
        times[i] = base + (std::isfinite(since_base) ? since_base : counter);
        seconds[i] = std::isfinite(time) ? time : counter;
    }
}

void Dcct_thread::publish_batch(bool even_if_unconsumed)
{
    std::shared_ptr<std::atomic<int>> waiting_receipts;
    // Lossless sinks hold the link back by what waits for them, not by receipts.
    const bool held_by_sinks = lossless_sinks().connected;
    {
        std::lock_guard<std::mutex> lock(pace_mutex);
        if (pacer && !held_by_sinks)
            waiting_receipts = unreceived;
    }
    Dcct_data report;
    Sample_batch samples;
    {
        QMutexLocker lock(&data_mutex);
        if (pending_batch.isEmpty())
            return;
        if (waiting_receipts && *waiting_receipts > 0 && !even_if_unconsumed)
            return;
        report = data;
        std::swap(samples, pending_batch);
    }
    if (waiting_receipts)
        ++*waiting_receipts;
    emit samples_published(samples);
    emit status_updated(report);
    if (command)
        command->recycle_batch(samples);
    if (!waiting_receipts)
        return;
    // The receipt is queued to the pacing receiver's thread behind the batch: when it runs, the
    // receivers there have had the batch, whatever they keep of it.
    std::lock_guard<std::mutex> lock(pace_mutex);
    if (pacer && unreceived == waiting_receipts)
        QMetaObject::invokeMethod(
            pacer, [waiting_receipts] { --*waiting_receipts; }, Qt::QueuedConnection);
}
