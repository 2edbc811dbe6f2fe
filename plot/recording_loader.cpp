// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/recording_loader.h"

#include "record/recording_reader.h"

#include <QThread>

Recording_loader::Recording_loader(QObject *parent) : QObject(parent)
{
    progress_timer.setInterval(50);
    connect(&progress_timer, &QTimer::timeout, this,
        [this] { emit progress(per_mille.load(std::memory_order_relaxed)); });
}

Recording_loader::~Recording_loader()
{
    // The thread writes to members of this object, so it must have ended before they go.
    if (thread) {
        cancel_requested = true;
        thread->wait();
        delete thread;
    }
}

bool Recording_loader::start(const QStringList &paths, int points_per_graph, qint64 points_budget)
{
    if (thread)
        return false;
    cancel_requested = false;
    per_mille = 0;
    results.clear();
    thread = QThread::create([this, paths, points_per_graph, points_budget] {
        const int files = paths.size();
        // Each file's traces get an equal share, known before its first sample is read.
        const qint64 per_file = points_budget / qMax(1, files);
        for (int f = 0; f < files && !cancel_requested; ++f) {
            Recording_reader reader(paths[f]);
            reader.set_cancel_flag(&cancel_requested);
            reader.set_progress([this, f, files](double share) {
                per_mille.store(int(1000.0 * (f + share) / files), std::memory_order_relaxed);
            });
            bool cancelled = false;
            Opened_recording opened
                = Recording_traces::read_traces(reader, points_per_graph, per_file, &cancelled);
            if (cancelled)
                break;
            if (opened.path.isEmpty())
                opened.path = paths[f];
            results.append(std::move(opened));
            per_mille.store(1000 * (f + 1) / files, std::memory_order_relaxed);
        }
    });
    connect(thread, &QThread::finished, this, &Recording_loader::thread_ended);
    thread->start();
    progress_timer.start();
    return true;
}

void Recording_loader::cancel()
{
    cancel_requested = true;
}

void Recording_loader::thread_ended()
{
    // finished is emitted shortly before the thread has really ended; waiting makes the delete and
    // the access to results sound.
    thread->wait();
    delete thread;
    // Cleared before the signals below, so a receiver of finished can start the next load.
    thread = nullptr;
    progress_timer.stop();
    // A cancel that arrives after the last file was read still counts, and the results are
    // dropped.
    const bool cancelled = cancel_requested;
    QVector<Opened_recording> opened;
    if (!cancelled)
        opened.swap(results);
    results.clear();
    emit progress(1000);
    emit finished(opened, cancelled);
}
