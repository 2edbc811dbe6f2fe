// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "plot/recording_traces.h"

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QVector>

#include <atomic>
#include <memory>

class QThread;

// Reads recording files on a thread of its own and hands their traces over when all are read,
// so that a long file never holds up the window. One load at a time.
class Recording_loader : public QObject
{
    Q_OBJECT

public:
    explicit Recording_loader(QObject *parent = nullptr);
    ~Recording_loader() override;

    // False while a load runs. The files' traces together keep at most points_budget points,
    // each at most points_per_graph.
    bool start(const QStringList &paths, int points_per_graph, qint64 points_budget);
    bool running() const { return thread != nullptr; }

public slots:
    // The files read so far are dropped too; finished then reports the load as cancelled.
    void cancel();

signals:
    // Share of the load done so far, 0..1000.
    void progress(int per_mille);
    // Every file's outcome, in the order asked; empty when cancelled.
    void finished(const QVector<Opened_recording> &opened, bool cancelled);

private:
    void thread_ended();

    QThread *thread = nullptr;
    QTimer progress_timer;
    std::atomic_bool cancel_requested {false};
    std::atomic_int per_mille {0};
    // Written by the thread, read once it has ended.
    QVector<Opened_recording> results;
};
