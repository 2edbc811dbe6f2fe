// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <functional>

// One value dataset of a recording, as far as it could be read.
struct Recording_channel
{
    QString dataset; // "current", "head_temperature", ...
    QVector<double> values;
};

// What a recording file holds: the unit's description and its samples. The channels share the
// keys of time; each may be shorter than time (and time shorter than they are) when the file
// ends early.
struct Recording
{
    QString path;
    QString unit_name;
    QString address;
    QString firmware;
    QString head;
    QString program_version;
    QString start_time_text; // as stored
    QDateTime start_time; // invalid when the text is no ISO 8601 date
    qint64 acquisition_type = -1; // -1: not stored
    double frequency_hz = 0.0; // 0: not stored
    QVector<double> time; // seconds since the epoch
    QVector<Recording_channel> channels; // in the order of value_datasets, those present
    // What could not be read, one sentence each; empty for a complete file.
    QStringList notes;
};

// Reads a recording file: the datasets and attributes the recorder writes, each dataset as far
// as it is readable. A file being written (single-writer/multiple-reader) can be read too.
class Recording_reader
{
public:
    struct Result
    {
        bool ok = false;
        bool cancelled = false;
        QString error; // why nothing could be read, when !ok and !cancelled
        Recording recording;
    };

    // The datasets read as traces, in trace order.
    static const QStringList &value_datasets();

    // progress gets the share read so far (0..1); cancel, when set, stops the read between
    // blocks. Both are used from the calling thread only.
    explicit Recording_reader(QString path);
    void set_progress(std::function<void(double)> progress);
    void set_cancel_flag(const std::atomic_bool *cancel);

    Result read();

private:
    QString path;
    std::function<void(double)> progress;
    const std::atomic_bool *cancel = nullptr;
};
