// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>

// One value dataset of a recording, as far as it could be read.
struct Recording_channel
{
    QString dataset; // "current", "head_temperature", ...
    QVector<double> values;
};

// What a recording file holds: the unit's description and its samples. The channels share the
// keys of time; each may be shorter than time (and time shorter than they are) when the file
// ends early. The texts are as a window may show them: at most text_limit characters, control
// and direction characters written out as \xHH.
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

    static constexpr int text_limit = 256;
};

// A stretch of samples as the reader hands it on: the samples first .. first + count - 1 of
// time and of each channel (in the order of Recording::channels), as far as each dataset holds
// them; a dataset that ends inside the stretch has fewer, one that ended before it none.
struct Recording_block
{
    qint64 first = 0;
    const double *time = nullptr;
    int time_count = 0;
    QVector<const double *> values;
    QVector<int> counts;
};

// Reads a recording file: the datasets and attributes the recorder writes, each dataset as far
// as it is readable. A file being written (single-writer/multiple-reader) can be read too.
// Only data stored inside the file itself is read: a dataset whose samples lie elsewhere
// (virtual, external files, links to other files) is refused by name.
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
    // A text from a file as a window may show it (see Recording).
    static QString shown_text(const QString &text);

    // progress gets the share read so far (0..1); cancel, when set, stops the read between
    // blocks. Both are used from the calling thread only.
    explicit Recording_reader(QString path);
    ~Recording_reader();
    Recording_reader(const Recording_reader &) = delete;
    Recording_reader &operator=(const Recording_reader &) = delete;
    void set_progress(std::function<void(double)> progress);
    void set_cancel_flag(const std::atomic_bool *cancel);

    // The whole file into memory.
    Result read();

    // The same in two steps, for a caller that keeps only part of the samples: open gives the
    // description with channels named but empty, the lengths below, and why it cannot be read;
    // read_blocks then hands on the samples from first on, block by block, and adds what
    // could not be read to the notes. Its result is false when cancelled. A block's samples
    // stay where they are until the sink returns from the block after it, so that the sink may
    // work on one block while the next is read; the last block, also after a cancel, holds no
    // samples, and once the sink has returned from it the samples are gone.
    Result open();
    qint64 time_length() const;
    // Samples of each channel of the description, in its order.
    QVector<qint64> channel_lengths() const;
    bool read_blocks(
        qint64 first, const std::function<void(const Recording_block &)> &sink, QStringList *notes);

private:
    struct State;
    QString path;
    std::function<void(double)> progress;
    const std::atomic_bool *cancel = nullptr;
    std::unique_ptr<State> state;
};
