// SPDX-License-Identifier: GPL-3.0-or-later
#include "record/recorder.h"

#include "link/batch_sink.h"
#include "link/dcct_thread.h"
#include "link/sample_batch.h"
#include "record/data_folder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStorageInfo>
#include <QTimer>

#include <cmath>
#include <memory>

namespace {
// Turns published sample batches into HDF5 files on a thread of its own. Recorder is a thin front
// that posts its calls to Recording_worker, which lives on that thread, so the worker's settings
// and table of units need no lock. A batch passes through take() to write(), which opens a file if
// needed and appends, or gives the acquisition up. Between batches a timer flushes the open files
// and checks that they still exist and have disk space. Calls from one thread run in the order
// made, so a setting must be posted before the batch whose file it is meant for.
constexpr int flush_interval_ms = 500;

QString iso_time_with_offset(double epoch_seconds)
{
    const QDateTime local
        = QDateTime::fromMSecsSinceEpoch(qint64(std::llround(epoch_seconds * 1000)));
    // Always an offset, "+00:00" included, never "Z".
    const int offset_minutes = local.offsetFromUtc() / 60;
    // The sign is written separately, so the digits come from the magnitude: -210 minutes gives
    // 210, then 3 and 30, hence "-03:30".
    const int magnitude = qAbs(offset_minutes);
    return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))
        + (offset_minutes < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        + QStringLiteral("%1:%2")
              .arg(magnitude / 60, 2, 10, QLatin1Char('0'))
              .arg(magnitude % 60, 2, 10, QLatin1Char('0'));
}
} // namespace

QString recording_file_name(const QString &unit_name, double epoch_seconds)
{
    // "a:b" becomes "a_b", ".." becomes "unit.." and a blank name becomes "unit"; the start time
    // is appended after that.
    QString name = unit_name.trimmed().left(100);
    for (QChar &c : name)
        if (c.unicode() < 0x20 || c == QChar(0x7F) || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    // A name of dots alone would name a folder.
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name.prepend(QLatin1String("unit"));
    const QDateTime start
        = QDateTime::fromMSecsSinceEpoch(qint64(std::llround(epoch_seconds * 1000)));
    return name + QLatin1Char('_') + start.toString(QStringLiteral("yyyyMMdd-HHmmss"))
        + QStringLiteral(".h5");
}

// Everything the recorder does, on its thread.
class Recording_worker : public QObject, public Batch_sink
{
public:
    void take_batch(const Sample_batch &batch) override { take(batch); }

    struct Unit
    {
        std::shared_ptr<Recording_file> file;
        quint64 acquisition = 0;
        // The acquisition whose file failed or was ended by a problem: nothing more of it is
        // written.
        bool given_up = false;
        QString next_path;
        QString problem;
        // The last file that ended, and what it holds.
        QString ended_path;
        qint64 ended_samples = 0;
        // The link went while the unit acquired: the file stays open for the acquisition to go
        // on in, should the unit be found still at it.
        bool awaiting_resume = false;
        // What the open file holds: the unit, its channels and rate, and the last counter.
        QString unit_name;
        quint32 channels = 0;
        double frequency = 0.0;
        quint64 last_counter = 0;
    };

    Recording_worker()
    {
        // A child, so that it moves to the recorder's thread with the worker.
        flush_timer = new QTimer(this);
        flush_timer->setInterval(flush_interval_ms);
        connect(flush_timer, &QTimer::timeout, this, [this] { flush_all(); });
    }

    // A QTimer has to be started and stopped on the thread it lives in, so both calls are made
    // from the recorder's thread.
    void start_timer() { flush_timer->start(); }
    void stop_timer() { flush_timer->stop(); }

    void take(const Sample_batch &batch)
    {
        if (!batch.isEmpty())
            names.insert(batch.unit, batch.unit_name);
        if (enabled && !batch.isEmpty())
            write(batch);
        if (batch.acquisition_ended && batch.link_lost && units.value(batch.unit).file)
            units[batch.unit].awaiting_resume = true;
        else if (batch.acquisition_ended)
            end(batch.unit);
    }

    void write(const Sample_batch &batch)
    {
        Unit &unit = units[batch.unit];
        if (unit.file && unit.acquisition != batch.acquisition) {
            if (continues_after_loss(unit, batch))
                unit.acquisition = batch.acquisition;
            else
                end(batch.unit);
        }
        unit.awaiting_resume = false;
        if (unit.given_up && unit.acquisition == batch.acquisition)
            return;
        if (!unit.file && !open(batch, unit))
            return;
        if (!unit.file->append(batch)) {
            give_up(batch.unit, unit, unit.file->error());
            return;
        }
        unit.last_counter = batch.counter.last();
    }

    // A unit found acquiring after its link went, with the same name, channels and rate, whose
    // counter goes on from the last one written, goes on with the same acquisition: its file
    // goes on too, the gap in the counter showing the outage.
    static bool continues_after_loss(const Unit &unit, const Sample_batch &batch)
    {
        return unit.awaiting_resume && batch.unit_name == unit.unit_name
            && batch.channels() == unit.channels && batch.frequency == unit.frequency
            && batch.counter.first() > unit.last_counter;
    }

    void end(const Dcct_thread *key)
    {
        auto it = units.find(key);
        if (it == units.end())
            return;
        Unit &unit = *it;
        if (unit.file) {
            const QString path = unit.file->path();
            if (!unit.file->close())
                report(key, unit, unit.file->error(), path);
            unit.ended_path = path;
            unit.ended_samples = unit.file->samples();
            emit_state(key, path, false);
            unit.file.reset();
        }
        unit.awaiting_resume = false;
    }

    // An unknown unit gives an empty summary that is not failed. The values are copied before the
    // entry, with any pending path, is erased.
    Recorder::Summary finish(const Dcct_thread *key)
    {
        Recorder::Summary summary;
        auto it = units.find(key);
        if (it == units.end())
            return summary;
        end(key);
        summary.path = it->ended_path;
        summary.samples = it->ended_samples;
        summary.failed = !it->problem.isEmpty();
        summary.problem = it->problem;
        units.erase(it);
        return summary;
    }

    void end_all()
    {
        for (auto it = units.begin(); it != units.end(); ++it)
            end(it.key());
    }

    void set_enabled(bool on)
    {
        enabled = on;
        if (!on) {
            end_all();
            // Makes switching off and on a retry: an acquisition given up earlier gets a new file
            // with its next batch.
            for (Unit &unit : units)
                unit.given_up = false;
        }
    }

    Recorder *owner = nullptr;
    QString folder;
    // Zero or less turns the free space check off.
    qint64 free_space_limit = 0;
    Recording_storage storage;
    QString program_version;
    bool enabled = true;
    QHash<const Dcct_thread *, Unit> units;

private:
    bool open(const Sample_batch &batch, Unit &unit)
    {
        unit.acquisition = batch.acquisition;
        unit.given_up = false;
        unit.problem.clear();
        unit.ended_path.clear();
        unit.ended_samples = 0;
        QString path = unit.next_path;
        unit.next_path.clear();
        if (path.isEmpty()) {
            // Looked at before anything is made there.
            const QString refusal = Data_folder::refusal(folder);
            if (!refusal.isEmpty()) {
                give_up(batch.unit, unit, refusal, folder);
                return false;
            }
            if (!QDir().mkpath(folder)) {
                give_up(batch.unit, unit,
                    QCoreApplication::translate("Recorder", "cannot create the folder %1")
                        .arg(QDir::toNativeSeparators(folder)),
                    folder);
                return false;
            }
            if (!enough_space(batch.unit, unit, folder))
                return false;
            const QString name = recording_file_name(batch.unit_name, batch.time_base);
            path = QDir(folder).filePath(name);
            // Two acquisitions started within one second get files of their own.
            for (int n = 2; QFileInfo::exists(path); ++n)
                path = QDir(folder).filePath(name.chopped(3) + QStringLiteral("_%1.h5").arg(n));
        } else {
            QFile::remove(path);
        }
        Recording_header header;
        header.unit_name = batch.unit_name;
        header.address = batch.unit_address;
        header.firmware = batch.firmware;
        header.head = batch.head;
        header.acquisition_type = int(batch.acq_type);
        header.frequency_hz = batch.frequency;
        header.start_time = iso_time_with_offset(batch.time_base);
        header.program_version = program_version;
        auto file = std::make_shared<Recording_file>();
        if (!file->create(path, header, batch.channels(), storage)) {
            give_up(batch.unit, unit, file->error(), path);
            return false;
        }
        unit.file = std::move(file);
        unit.unit_name = batch.unit_name;
        unit.channels = batch.channels();
        unit.frequency = batch.frequency;
        unit.awaiting_resume = false;
        emit_state(batch.unit, path, true);
        return true;
    }

    bool enough_space(const Dcct_thread *key, Unit &unit, const QString &where)
    {
        if (free_space_limit <= 0)
            return true;
        const QStorageInfo storage_info(where);
        if (!storage_info.isValid() || storage_info.bytesAvailable() >= free_space_limit)
            return true;
        give_up(key, unit,
            QCoreApplication::translate("Recorder", "free space below %1 MB, recording stopped")
                .arg(free_space_limit / (1024 * 1024)),
            unit.file ? unit.file->path() : where, false);
        return false;
    }

    void flush_all()
    {
        for (auto it = units.begin(); it != units.end(); ++it) {
            Unit &unit = *it;
            if (!unit.file)
                continue;
            const QString path = unit.file->path();
            if (!QFileInfo::exists(path)) {
                give_up(it.key(), unit,
                    QCoreApplication::translate("Recorder", "the file was removed"));
                continue;
            }
            if (!unit.file->flush()) {
                give_up(it.key(), unit, unit.file->error());
                continue;
            }
            if (!enough_space(it.key(), unit, path))
                continue;
            emit_state(it.key(), path, true);
        }
    }

    // Ends the unit's file for this acquisition with one warning.
    // The reason is taken by value: closing the file may overwrite the file's own error text.
    void give_up(const Dcct_thread *key, Unit &unit, QString reason, QString path = {},
        bool writes_failed = true)
    {
        // An open file's own path replaces the one passed in, which serves failures before any
        // file was open. After a failed write abandon() is used, since an ordinary close could
        // damage what the last flush left.
        if (unit.file) {
            path = unit.file->path();
            if (writes_failed)
                unit.file->abandon();
            else
                unit.file->close();
            unit.ended_path = path;
            unit.ended_samples = unit.file->samples();
            emit_state(key, path, false);
            unit.file.reset();
        }
        unit.given_up = true;
        report(key, unit, reason, path);
    }

    void report(const Dcct_thread *key, Unit &unit, const QString &reason, const QString &path = {})
    {
        if (!unit.problem.isEmpty())
            return;
        unit.problem = reason;
        emit owner->warning(key,
            QCoreApplication::translate("Recorder", "Recording of %1 to %2 stopped: %3")
                .arg(unit_name(key), QDir::toNativeSeparators(path), reason));
    }

    QString unit_name(const Dcct_thread *key) const
    {
        return names.value(key, QCoreApplication::translate("Recorder", "unit"));
    }

    void emit_state(const Dcct_thread *key, const QString &path, bool open)
    {
        // Emitted on the recorder's thread, so receivers living in other threads get it queued
        // under the default connection type. The size is asked of the file system and leaves out
        // what is still buffered.
        emit owner->file_state(key, path, QFileInfo(path).size(), open);
    }

public:
    // Separate from units, so a name outlives finish().
    QHash<const Dcct_thread *, QString> names;

private:
    QTimer *flush_timer = nullptr;
};

Recorder::Recorder(QObject *parent) : QObject(parent), worker(new Recording_worker)
{
    // Queued signals copy their arguments, which requires these types to be registered first.
    register_sample_batch_metatype();
    qRegisterMetaType<const Dcct_thread *>("const Dcct_thread*");
    worker->owner = this;
    // Possible only because the worker has no parent. The owner is set before and the started
    // signal connected before start(), so the worker's first code finds both ready.
    worker->moveToThread(&thread);
    connect(&thread, &QThread::started, worker, [this] { worker->start_timer(); });
    thread.setObjectName(QStringLiteral("recorder"));
    thread.start();
}

Recorder::~Recorder()
{
    QMetaObject::invokeMethod(
        worker,
        [this] {
            worker->end_all();
            worker->stop_timer();
        },
        Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
    delete worker;
}

void Recorder::set_folder(const QString &folder)
{
    // Like the other settings, copied into the lambda and changed on the worker's thread; a file
    // already open keeps its folder.
    QMetaObject::invokeMethod(worker, [this, folder] { worker->folder = folder; });
}

void Recorder::set_free_space_limit(qint64 bytes)
{
    QMetaObject::invokeMethod(worker, [this, bytes] { worker->free_space_limit = bytes; });
}

void Recorder::set_storage(const Recording_storage &storage)
{
    QMetaObject::invokeMethod(worker, [this, storage] { worker->storage = storage; });
}

void Recorder::set_program_version(const QString &version)
{
    QMetaObject::invokeMethod(worker, [this, version] { worker->program_version = version; });
}

void Recorder::set_enabled(bool on)
{
    QMetaObject::invokeMethod(worker, [this, on] { worker->set_enabled(on); });
}

QMetaObject::Connection Recorder::attach(Dcct_thread *unit)
{
    // Straight from the unit's thread into the recorder's thread: the window's event loop is not
    // on the way.
    return connect_sink(unit, worker, worker, default_sink_bound_samples, Sink_delivery::lossless);
}

void Recorder::take_batch(const Sample_batch &batch)
{
    QMetaObject::invokeMethod(worker, [this, batch] { worker->take(batch); });
}

void Recorder::record_to(const Dcct_thread *unit, const QString &path)
{
    // Creates the unit's entry if no batch has come yet. A file already open is not affected.
    QMetaObject::invokeMethod(worker, [this, unit, path] { worker->units[unit].next_path = path; });
}

void Recorder::end_recording(const Dcct_thread *unit)
{
    QMetaObject::invokeMethod(worker, [this, unit] { worker->end(unit); });
}

void Recorder::end_awaiting_resume(const Dcct_thread *unit)
{
    QMetaObject::invokeMethod(worker, [this, unit] {
        if (worker->units.value(unit).awaiting_resume)
            worker->end(unit);
    });
}

Recorder::Summary Recorder::finish(const Dcct_thread *unit)
{
    Summary summary;
    // The local summary can be captured by reference only because this call waits for the lambda.
    // Calling it on the recorder's thread would deadlock.
    QMetaObject::invokeMethod(
        worker, [this, unit, &summary] { summary = worker->finish(unit); },
        Qt::BlockingQueuedConnection);
    return summary;
}
