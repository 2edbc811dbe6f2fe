// SPDX-License-Identifier: GPL-3.0-or-later
#include "node/sample_publisher.h"

#include "link/dcct_thread.h"
#include "link/sample_batch.h"
#include "link/sample_layout.h"
#include "mqtt/mqtt_connection.h"

#include <utility>

Publishing_pool::Publishing_pool(int count)
{
    for (int i = 0; i < qMax(1, count); ++i) {
        auto thread = std::make_unique<QThread>();
        thread->setObjectName(QStringLiteral("publish-%1").arg(i));
        thread->start();
        threads.push_back(std::move(thread));
    }
}

Publishing_pool::~Publishing_pool()
{
    stop();
}

QThread *Publishing_pool::next()
{
    QThread *thread = threads[turn].get();
    turn = (turn + 1) % threads.size();
    return thread;
}

void Publishing_pool::stop()
{
    for (const auto &thread : threads)
        thread->quit();
    for (const auto &thread : threads)
        thread->wait();
}

Sample_publisher::Sample_publisher(
    Dcct_thread *link, QThread *thread, Mqtt_connection &mqtt, QString topic, bool publish)
    : mqtt(mqtt), topic(std::move(topic)), publish(publish)
{
    // The link's mailbox for this sink is a child of this object: it moves along and delivers
    // in the pool's thread. The mailbox drops its oldest batches, never holding the unit back.
    connect_sink(link, this, this);
    moveToThread(thread);
}

Sample_publisher::Counts Sample_publisher::counts() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return totals;
}

Sample_publisher::Spell Sample_publisher::take_spell()
{
    std::lock_guard<std::mutex> lock(mutex);
    return std::exchange(spell, Spell {});
}

void Sample_publisher::take_batch(const Sample_batch &batch)
{
    if (!publish || (batch.isEmpty() && !batch.acquisition_ended))
        return;
    const Mqtt_connection::Outcome outcome
        = mqtt.publish_sample(topic, encode_batch(batch, sequence++));
    if (outcome != Mqtt_connection::Outcome::sent) {
        note_unpublished(1, batch.size(), outcome == Mqtt_connection::Outcome::offline);
        return;
    }
    bool spell_over = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++totals.published_batches;
        spell_over = !spell.empty();
    }
    if (spell_over)
        emit spell_ended();
}

void Sample_publisher::batches_dropped(const Dcct_thread *, const QString &, qint64 samples)
{
    note_unpublished(0, samples, false);
}

void Sample_publisher::note_unpublished(qint64 batches, qint64 samples, bool broker_gone)
{
    bool first = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        first = spell.empty();
        if (first)
            spell.since = QDateTime::currentDateTimeUtc();
        spell.batches += batches;
        spell.samples += samples;
        spell.broker_gone = spell.broker_gone || broker_gone;
        totals.unpublished_batches += batches;
        totals.unpublished_samples += samples;
    }
    if (first)
        emit spell_started(broker_gone);
}
