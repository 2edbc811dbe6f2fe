// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QString>

class Dcct_thread;
struct Sample_batch;

// Takes the batches a unit publishes: the plot, the monitor, the command line's writer and the
// recorder each implement it.
class Batch_sink
{
public:
    virtual ~Batch_sink() = default;
    virtual void take_batch(const Sample_batch &batch) = 0;
    // The sink fell behind and this many of the unit's samples never reached it (said once per
    // spell of falling behind, before the batches that follow the gap).
    virtual void batches_dropped(const Dcct_thread *unit, const QString &unit_name, qint64 samples)
    {
        Q_UNUSED(unit)
        Q_UNUSED(unit_name)
        Q_UNUSED(samples)
    }
};

// The samples that wait for a sink by default: four seconds of a unit at 100 kHz.
constexpr qint64 default_sink_bound_samples = 400000;

// What becomes of a sink's batches while it is behind.
enum class Sink_delivery {
    // Past its bound the oldest batches are dropped and the sink is told: it never holds the
    // link back.
    may_drop,
    // Nothing is dropped: while its bound or more wait for it, the link leaves the stream
    // unread, which holds the unit back.
    lossless,
};

// Delivers every batch the thread publishes to sink in context's thread, through a mailbox of
// its own that holds at most bound_samples; past it, delivery says what happens. context must
// outlive the thread's run or own the sink. Called in context's thread, a second call for the
// same sink reuses its mailbox. Disconnect with QObject::disconnect; what already waits is
// still delivered.
QMetaObject::Connection connect_sink(Dcct_thread *thread, QObject *context, Batch_sink *sink,
    qint64 bound_samples = default_sink_bound_samples,
    Sink_delivery delivery = Sink_delivery::may_drop);
