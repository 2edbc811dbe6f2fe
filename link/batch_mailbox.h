// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class Batch_sink;
class Dcct_thread;
struct Sample_batch;
struct Sink_backlog;
enum class Sink_delivery;

// Hands one unit's batches to a sink on the mailbox's thread: the unit's thread puts each batch
// in, and when the mailbox's thread gets to run it takes everything waiting, oldest first. A
// mailbox that may drop holds at most bound samples; past it the oldest go, and the sink hears
// once per spell of falling behind how many it lost. A lossless one drops nothing and keeps
// count of what waits in its backlog, which the link reads to hold the unit back.
class Batch_mailbox : public QObject
{
    Q_OBJECT

public:
    Batch_mailbox(
        const Dcct_thread *unit, Batch_sink *sink, qint64 bound_samples, QObject *parent = nullptr);
    Batch_mailbox(const Dcct_thread *unit, Batch_sink *sink, qint64 bound_samples,
        Sink_delivery delivery, QObject *parent = nullptr);
    ~Batch_mailbox() override;

    const Dcct_thread *unit() const { return unit_; }
    Batch_sink *sink() const { return sink_; }
    qint64 bound() const;
    // Samples dropped since the mailbox was made.
    qint64 dropped_samples() const;
    // A lossless mailbox's count of what waits in it or is being taken; expires with the
    // mailbox. Empty for one that may drop.
    std::weak_ptr<const Sink_backlog> backlog() const;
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
