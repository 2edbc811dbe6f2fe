// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIODevice>
#include <QMetaType>
#include <QString>

#include <atomic>
#include <functional>

// What became of writing a file: on failure, why, in the system's words. A cancelled write is
// a failure the operator asked for and has no reason to show.
struct Write_result
{
    bool ok = true;
    QString error;
    bool cancelled = false;
};
Q_DECLARE_METATYPE(Write_result)

// How far a write on another thread has come, and whether the operator wants it stopped. Both
// threads read and write it.
class Export_progress
{
public:
    void set_total(qint64 steps) { total.store(steps); }
    void set_done(qint64 steps) { done.store(steps); }
    // 0 to 1; 0 while the total is not known.
    double fraction() const
    {
        const qint64 all = total.load();
        return all > 0 ? double(done.load()) / double(all) : 0.0;
    }
    void cancel() { stop.store(true); }
    bool cancelled() const { return stop.load(); }

private:
    std::atomic<qint64> total {0};
    std::atomic<qint64> done {0};
    std::atomic<bool> stop {false};
};

// Empty when path may be written: it does not exist yet, or it is a regular file that can be
// written. Otherwise why not: a FIFO, a device or a socket is never a target, since opening one
// can wait for ever on whoever is at its other end.
QString refusal_of_target(const QString &path);

// Writes path through a QSaveFile: write() fills the device and says whether it succeeded; an
// existing file is replaced only when everything was written, so a failed or cancelled export
// leaves the old file as it was. In a folder that cannot hold the scratch file beside the
// target, a target that can itself be written is written in place instead: its old content is
// then lost when the write fails. A target refusal_of_target() refuses is not opened. A progress
// that is cancelled makes the write a cancelled one.
Write_result write_file_safely(const QString &path, QIODevice::OpenMode mode,
    const std::function<bool(QIODevice &device)> &write, const Export_progress *progress = nullptr);

// A graph or unit name made fit to be a file name: characters that file systems refuse or
// that would make it a path are replaced by '_'.
QString file_name_from(const QString &name);
