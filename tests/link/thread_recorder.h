// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/dcct_thread.h"

#include <QList>
#include <QObject>
#include <QPair>

// Collects what a Dcct_thread reports, in the test's own thread (queued connections), so the
// test reads it without racing the worker.
class Thread_recorder : public QObject
{
public:
    explicit Thread_recorder(Dcct_thread *thread)
    {
        connect(
            thread, &Dcct_thread::connection_changed, this,
            [this](Connection_code code, bool connected) {
                connections.append({code, connected});
                events.append(QStringLiteral("connection"));
            },
            Qt::QueuedConnection);
        connect(
            thread, &Dcct_thread::status_updated, this,
            [this](const Dcct_data &d) {
                statuses.append(d);
                events.append(QStringLiteral("status"));
            },
            Qt::QueuedConnection);
        connect(
            thread, &Dcct_thread::samples_published, this,
            [this](const Sample_batch &published) {
                // Copied before it is read: taking a reference to the shared columns is what
                // orders this thread after the link's writes for the thread sanitizer, which
                // does not see Qt's event queue.
                // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
                const Sample_batch batch = published;
                if (batch.isEmpty())
                    return;
                batches.append(batch);
                events.append(QStringLiteral("data"));
            },
            Qt::QueuedConnection);
        connect(
            thread, &Dcct_thread::file_read, this,
            [this](const Dcct_data &d) {
                files.append(d);
                events.append(QStringLiteral("file"));
            },
            Qt::QueuedConnection);
        connect(
            thread, &Dcct_thread::sd_read_progress, this,
            [this](qint64 received, qint64 expected) {
                read_progress.append({received, expected, int(files.size())});
            },
            Qt::QueuedConnection);
        connect(
            thread, &Dcct_thread::korvex_start_acquire, this,
            [this](const Dcct_data &d) { starts.append(d); }, Qt::QueuedConnection);
        connect(
            thread, &Dcct_thread::korvex_is_acquiring, this,
            [this](const Dcct_data &d) {
                found_acquiring.append(d);
                events.append(QStringLiteral("acquiring"));
            },
            Qt::QueuedConnection);
    }

    // Connection reports without the time-outs that every unanswered wait adds.
    QList<QPair<Connection_code, bool>> connections_without_timeouts() const
    {
        QList<QPair<Connection_code, bool>> kept;
        for (const auto &report : connections) {
            if (report.first != Connection_code::timeout)
                kept.append(report);
        }
        return kept;
    }

    // The greeting is through: the identity queries it queued have been answered and reported.
    bool greeted() const
    {
        for (const Dcct_data &d : statuses) {
            // One status with a version other than "-" is enough, and since statuses only grows
            // here, the answer stays true once it has been true.
            if (d.korvex_f_ver != QLatin1String("-"))
                return true;
        }
        return false;
    }

    int count_code(Connection_code code) const
    {
        int n = 0;
        for (const auto &report : connections)
            n += report.first == code;
        return n;
    }

    // The samples of every published batch, in order, as (seconds, current) pairs.
    QList<QPair<double, double>> published_samples() const
    {
        QList<QPair<double, double>> samples;
        for (const Sample_batch &batch : batches) {
            for (int i = 0; i < batch.size(); ++i)
                samples.append({batch.seconds[i], batch.current[i]});
        }
        return samples;
    }

    struct Read_progress
    {
        qint64 received;
        qint64 expected;
        // Files reported before this report arrived.
        int files_before;
    };

    QList<QPair<Connection_code, bool>> connections;
    QList<Read_progress> read_progress;
    QList<Dcct_data> statuses;
    // The batches that carried samples.
    QList<Sample_batch> batches;
    QList<Dcct_data> files;
    QList<Dcct_data> starts;
    QList<Dcct_data> found_acquiring;
    // One tag for each connection, status, buffer, file and found acquisition, in order of
    // delivery across the lists. Read progress and starts leave no tag, so they cannot be placed
    // in this sequence.
    QStringList events;
};
