// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/batch_mailbox.h"

#include "link/batch_sink.h"
#include "link/sample_batch.h"
#include "link/sink_backlog.h"

#include <QMetaObject>

#include <deque>
#include <mutex>

namespace {

template<typename T>
void drop_front(QVector<T> &column, int count)
{
    if (!column.isEmpty())
        column.remove(0, qMin(count, column.size()));
}

// Drops the oldest count samples of the batch, every column alike.
void drop_oldest(Sample_batch &batch, int count)
{
    drop_front(batch.counter, count);
    drop_front(batch.time, count);
    drop_front(batch.seconds, count);
    drop_front(batch.current, count);
    drop_front(batch.head_temp, count);
    drop_front(batch.ext_temp, count);
    drop_front(batch.adc_temp, count);
    drop_front(batch.status, count);
}

} // namespace

// Shared with the connection that feeds the mailbox, so that a batch on its way from the unit's
// thread never meets a mailbox that is gone.
struct Batch_mailbox::State
{
    std::mutex mutex;
    std::deque<Sample_batch> batches;
    qint64 samples = 0;
    qint64 bound = 0;
    qint64 dropped = 0;
    qint64 dropped_in_all = 0;
    QString dropped_unit_name;
    // Set while the mailbox's thread has been told and not yet taken what waits.
    bool delivery_posted = false;
    // The mailbox is being destroyed: nothing more is posted to it.
    bool closed = false;
    bool falling_behind = false;
    Batch_mailbox *mailbox = nullptr;
    // Lossless only; dropped when the mailbox goes, so that the link no longer waits for it.
    std::shared_ptr<Sink_backlog> backlog;
    const Dcct_thread *unit = nullptr;
    Batch_sink *sink = nullptr;

    void put(const Sample_batch &batch);
    void deliver();
};

Batch_mailbox::Batch_mailbox(
    const Dcct_thread *unit, Batch_sink *sink, qint64 bound_samples, QObject *parent)
    : Batch_mailbox(unit, sink, bound_samples, Sink_delivery::may_drop, parent)
{ }

Batch_mailbox::Batch_mailbox(const Dcct_thread *unit, Batch_sink *sink, qint64 bound_samples,
    Sink_delivery delivery, QObject *parent)
    : QObject(parent), unit_(unit), sink_(sink), state(std::make_shared<State>())
{
    // Set under the lock: the mailbox may be made on one thread and deliver on another, which
    // then reads all it needs from the state under the same lock.
    std::lock_guard<std::mutex> lock(state->mutex);
    state->bound = qMax<qint64>(1, bound_samples);
    state->mailbox = this;
    state->unit = unit;
    state->sink = sink;
    if (delivery == Sink_delivery::lossless)
        state->backlog = std::make_shared<Sink_backlog>(state->bound);
}

Batch_mailbox::~Batch_mailbox()
{
    std::lock_guard<std::mutex> lock(state->mutex);
    state->closed = true;
    state->backlog.reset();
}

std::weak_ptr<const Sink_backlog> Batch_mailbox::backlog() const
{
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->backlog;
}

qint64 Batch_mailbox::bound() const
{
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->bound;
}

qint64 Batch_mailbox::dropped_samples() const
{
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->dropped_in_all;
}

void Batch_mailbox::put(const Sample_batch &batch)
{
    state->put(batch);
}

std::function<void(const Sample_batch &)> Batch_mailbox::feeder() const
{
    return [state = state](const Sample_batch &batch) {
        state->put(batch);
    };
}

void Batch_mailbox::State::put(const Sample_batch &batch)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (closed)
        return;
    batches.push_back(batch);
    samples += batch.size();
    if (backlog)
        backlog->samples += batch.size();
    for (auto it = batches.begin(); !backlog && samples > bound && it != batches.end();) {
        const int dropping = int(qMin<qint64>(samples - bound, it->size()));
        if (dropping == 0) {
            ++it; // an acquisition's end, kept
            continue;
        }
        dropped += dropping;
        dropped_in_all += dropping;
        samples -= dropping;
        dropped_unit_name = it->unit_name;
        drop_oldest(*it, dropping);
        if (it->isEmpty() && !it->acquisition_ended)
            it = batches.erase(it);
    }
    if (delivery_posted)
        return;
    delivery_posted = true;
    // Posted under the lock: the mailbox's destructor cannot slip in between the test and the
    // post, and a posted delivery goes with the mailbox.
    QMetaObject::invokeMethod(
        mailbox, [state = this] { state->deliver(); }, Qt::QueuedConnection);
}

void Batch_mailbox::deliver()
{
    state->deliver();
}

void Batch_mailbox::State::deliver()
{
    std::deque<Sample_batch> batches;
    qint64 dropped = 0;
    QString dropped_unit_name;
    bool report = false;
    std::shared_ptr<Sink_backlog> backlog;
    const Dcct_thread *unit_of_batches = nullptr;
    Batch_sink *target = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex);
        State &s = *this;
        unit_of_batches = s.unit;
        target = s.sink;
        s.delivery_posted = false;
        batches.swap(s.batches);
        s.samples = 0;
        dropped = s.dropped;
        dropped_unit_name = s.dropped_unit_name;
        s.dropped = 0;
        report = dropped > 0 && !s.falling_behind;
        s.falling_behind = dropped > 0;
        backlog = s.backlog;
    }
    if (report)
        target->batches_dropped(unit_of_batches, dropped_unit_name, dropped);
    for (const Sample_batch &batch : batches) {
        if (batch.missing_before > 0)
            target->batches_dropped(unit_of_batches, batch.unit_name, batch.missing_before);
        if (!batch.isEmpty() || batch.acquisition_ended)
            target->take_batch(batch);
        // Counted down only once taken: a sink slow to take holds the link back meanwhile.
        if (backlog)
            backlog->samples -= batch.size();
    }
}
