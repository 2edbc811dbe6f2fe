// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaType>
#include <QString>
#include <QVector>

class Dcct_thread;

// What one unit delivered in one tick of its thread: the samples in arrival order, column by
// column. A value type; the columns are implicitly shared, so a copy per receiver is cheap.
struct Sample_batch
{
    // Which unit sent it. Receivers on other threads compare it, they never call it.
    const Dcct_thread *unit = nullptr;
    QString unit_name;
    // Where the unit is reached (host address or serial port), its firmware version and head.
    QString unit_address;
    QString firmware;
    QString head;
    // Counts the unit's acquisitions since its thread started: a new number is a new
    // acquisition.
    quint64 acquisition = 0;
    // The acquisition ended after these samples (stopped, link lost or closed); such a batch
    // may hold no samples at all.
    bool acquisition_ended = false;
    // It ended because the link went: the unit may go on with it, and a link made again may
    // find it still running.
    bool link_lost = false;
    // Samples of this acquisition that its source could not deliver before these (a node's
    // batches the broker never had): every sink is told them as dropped before the batch.
    qint64 missing_before = 0;
    // The sampling rate in Hz, 0 when the unit's rate is unusable (times then count samples).
    double frequency = 0.0;
    // The channel set as the record gives it; above 7 no temperature is carried.
    quint32 acq_type = 0;
    // Wall-clock time of counter 0, in seconds since the epoch.
    double time_base = 0.0;

    QVector<quint64> counter;
    // Seconds since the epoch: time_base + counter / frequency.
    QVector<double> time;
    // Seconds from the start as the record files them (a counter of 1 gives 0).
    QVector<double> seconds;
    QVector<double> current;
    // Only the channels acq_type carries hold values; the others stay empty.
    QVector<double> head_temp;
    QVector<double> ext_temp;
    QVector<double> adc_temp;
    QVector<quint8> status;

    int size() const { return counter.size(); }
    bool isEmpty() const { return counter.isEmpty(); }
    // The channels the batch carries (0 when acq_type is above 7).
    quint32 channels() const { return acq_type > 7 ? 0 : acq_type; }
};

Q_DECLARE_METATYPE(Sample_batch)

// Registers the batch for queued signals; safe to call more than once.
void register_sample_batch_metatype();
