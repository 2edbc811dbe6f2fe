// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaObject>
#include <QObject>

class Dcct_thread;
struct Sample_batch;

// Takes the batches a unit publishes: the plot, the monitor, the command line's writer and the
// recorder each implement it.
class Batch_sink
{
public:
    virtual ~Batch_sink() = default;
    virtual void take_batch(const Sample_batch &batch) = 0;
};

// Delivers every batch the thread publishes to sink, queued into context's thread (which must
// outlive the connection or own the sink). Disconnect with QObject::disconnect.
QMetaObject::Connection connect_sink(Dcct_thread *thread, QObject *context, Batch_sink *sink);
