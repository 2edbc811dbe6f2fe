// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/batch_sink.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QThread>

#include <memory>
#include <mutex>
#include <vector>

class Dcct_thread;
class Mqtt_connection;

// A few threads that encode and hand over the units' batches, so that the node's event loop
// (commands, status, events) never waits behind them. A unit stays on one thread: its batches
// go out in the order the link gave them.
class Publishing_pool
{
public:
    explicit Publishing_pool(int count);
    ~Publishing_pool();
    Publishing_pool(const Publishing_pool &) = delete;
    Publishing_pool &operator=(const Publishing_pool &) = delete;

    // The thread the next unit's publisher goes to, in turn.
    QThread *next();
    // Ends the threads once what they do is done; a batch that still waits is not published.
    void stop();

private:
    std::vector<std::unique_ptr<QThread>> threads;
    size_t turn = 0;
};

// Publishes one unit's batches on its samples topic, in a thread of the pool. What the broker
// path could not carry is counted here; a spell of it ends with the next batch that goes out.
class Sample_publisher : public QObject, private Batch_sink
{
    Q_OBJECT

public:
    struct Counts
    {
        qint64 published_batches = 0;
        qint64 unpublished_batches = 0;
        qint64 unpublished_samples = 0;
    };
    struct Spell
    {
        qint64 batches = 0;
        qint64 samples = 0;
        bool broker_gone = false;
        QDateTime since;
        bool empty() const { return batches == 0 && samples == 0; }
    };

    // Takes link's batches from now on, in thread. With publish false every batch is let go.
    Sample_publisher(
        Dcct_thread *link, QThread *thread, Mqtt_connection &mqtt, QString topic, bool publish);

    // Both from any thread.
    Counts counts() const;
    // The spell of unpublished batches so far, which starts anew.
    Spell take_spell();

signals:
    // The first batch of a spell was not published.
    void spell_started(bool broker_gone);
    // A batch went out after a spell: take_spell() has what was missed.
    void spell_ended();

private:
    void take_batch(const Sample_batch &batch) override;
    void batches_dropped(
        const Dcct_thread *unit, const QString &unit_name, qint64 samples) override;
    void note_unpublished(qint64 batches, qint64 samples, bool broker_gone);

    Mqtt_connection &mqtt;
    const QString topic;
    const bool publish;
    // Only this object's thread numbers the batches.
    quint64 sequence = 0;

    mutable std::mutex mutex;
    Counts totals;
    Spell spell;
};
