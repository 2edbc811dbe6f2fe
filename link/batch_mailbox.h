// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class Batch_sink;
class Dcct_thread;
struct Sample_batch;

// Hands one unit's batches to a sink on the mailbox's thread without ever holding the link
// back: the unit's thread puts each batch in, and when the mailbox's thread gets to run it
// takes everything waiting, oldest first. At most bound samples wait; past it the oldest go,
// and the sink hears once per spell of falling behind how many it lost.
class Batch_mailbox : public QObject
{
    Q_OBJECT

public:
    Batch_mailbox(
        const Dcct_thread *unit, Batch_sink *sink, qint64 bound_samples, QObject *parent = nullptr);
    ~Batch_mailbox() override;

    const Dcct_thread *unit() const { return unit_; }
    Batch_sink *sink() const { return sink_; }
    qint64 bound() const;
    // Samples dropped since the mailbox was made.
    qint64 dropped_samples() const;
    // Any thread. Samples beyond the bound are dropped oldest first; a batch that ends an
    // acquisition keeps that mark even when its samples go.
    void put(const Sample_batch &batch);
    // Puts batches in as put does, and may outlive the mailbox (it then does nothing): for a
    // connection from the unit's thread.
    std::function<void(const Sample_batch &)> feeder() const;
    // Hands everything waiting to the sink now (it runs by itself once something arrives).
    void deliver();

    struct State;

private:
    const Dcct_thread *unit_;
    Batch_sink *sink_;
    std::shared_ptr<State> state;
};
