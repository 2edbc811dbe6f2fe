// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/dcct_thread.h"
#include "record/recording_file.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>

class Recording_worker;
struct Sample_batch;

// Records every sample of the attached units to one HDF5 file per unit and acquisition. The
// files are written on the recorder's own thread, fed straight from each unit's thread, so a
// busy window never holds the recording up. Problems (disk full, folder unwritable, file
// removed, free space below the limit) end that file with one warning; acquisition goes on.
class Recorder : public QObject
{
    Q_OBJECT

public:
    struct Summary
    {
        QString path;
        qint64 samples = 0;
        bool failed = false;
        QString problem;
    };

    explicit Recorder(QObject *parent = nullptr);
    ~Recorder() override;

    // Files go to <folder>/<unit name>_<yyyyMMdd-HHmmss>.h5 (local start time).
    void set_folder(const QString &folder);
    void set_free_space_limit(qint64 bytes);
    void set_storage(const Recording_storage &storage);
    void set_program_version(const QString &version);
    // Off ends every open file; on again, the next batch of each unit opens a new one.
    void set_enabled(bool on);
    // From now on, every batch the thread publishes is recorded; a new acquisition of the unit
    // opens a new file, but for one the unit goes on with after a lost link. The recorder is a
    // lossless sink of the thread (until the recorder goes): a busy owner never holds the link
    // back, a recorder that falls behind does, so no sample is lost between the link and the file.
    QMetaObject::Connection attach(Dcct_thread *thread);
    // The next file of this unit goes to exactly this path (korvex-cli's --out).
    void record_to(const Dcct_thread *unit, const QString &path);
    // Ends the unit's file once every batch published before is written. A unit's file also
    // ends by itself when the link says its acquisition ended, unless a lost link cut it short:
    // that file waits for the acquisition to go on (end_awaiting_resume ends it).
    void end_recording(const Dcct_thread *unit);
    // Ends the unit's file if it waits for an acquisition cut short by a lost link to go on.
    void end_awaiting_resume(const Dcct_thread *unit);
    // Ends the file and waits for it: what it holds.
    Summary finish(const Dcct_thread *unit);

    // Used by the recorder's own feed; may be called from any thread.
    void take_batch(const Sample_batch &batch);

signals:
    // A unit's file as it grows, about once a second, and once more when it ends.
    void file_state(const Dcct_thread *unit, const QString &path, qint64 bytes, bool open);
    // Said once per problem, naming the unit and the file.
    void warning(const Dcct_thread *unit, const QString &text);

private:
    QThread thread;
    Recording_worker *worker;
};

// The name a file of this unit started at epoch_seconds gets: characters a file name cannot
// hold become "_".
QString recording_file_name(const QString &unit_name, double epoch_seconds);
