// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVector>

#include <array>

struct Sample_batch;

// What a recording says about itself, written as attributes of the file's root.
struct Recording_header
{
    QString unit_name;
    QString address;
    QString firmware;
    QString head;
    int acquisition_type = 0;
    double frequency_hz = 0.0;
    // ISO 8601 with the UTC offset of the local time.
    QString start_time;
    QString program_version;
};

// How the datasets are stored: HDF5's shuffle filter and deflate at deflate_level, or plain.
struct Recording_storage
{
    bool compressed = false;
    int deflate_level = 1;
    int chunk_samples = 8192;
};

// One HDF5 recording file, written in single-writer/multiple-reader mode: a reader may follow
// it while it grows, and a file cut off by a crash holds everything up to its last flush.
// Root-level, extendable, one-dimensional datasets: time, counter, current, the temperature
// channels the acquisition type carries, status.
class Recording_file
{
public:
    Recording_file() = default;
    ~Recording_file();
    Recording_file(const Recording_file &) = delete;
    Recording_file &operator=(const Recording_file &) = delete;

    // Creates the file (never replacing one) with its attributes and datasets.
    bool create(const QString &path, const Recording_header &header, quint32 channels,
        const Recording_storage &storage = {});
    bool append(const Sample_batch &batch);
    // Makes everything appended so far durable for readers and crashes.
    bool flush();
    // Closes the file; false when what was left could not be written.
    bool close();
    // Closes the file after a failure. When a write of the library itself failed, nothing more
    // is written to it: it keeps the state of its last good flush.
    void abandon();

    bool is_open() const { return file >= 0; }
    qint64 samples() const { return written; }
    const QString &path() const { return file_path; }
    // Why the last operation failed, in the operating system's words where it gave any.
    const QString &error() const { return error_text; }

    static constexpr int dataset_count = 7;
    // Dataset names in file order; the temperature channels are there only when carried.
    static const std::array<const char *, dataset_count> dataset_names;

private:
    bool fail(const QString &what);
    bool extend_and_write(int index, qint64 type, const void *values, qint64 count);
    bool room_for(qint64 count);
    void redirect_writes_nowhere();

    qint64 file = -1;
    std::array<qint64, dataset_count> datasets {-1, -1, -1, -1, -1, -1, -1};
    quint32 channels = 0;
    qint64 chunk_bytes = 0;
    bool library_failed = false;
    qint64 written = 0;
    QString file_path;
    QString error_text;
    // The library's reason for a failure, taken before later calls clear it.
    QString reason;
};
