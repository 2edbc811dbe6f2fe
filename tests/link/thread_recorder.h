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
            [this](int code, bool connected) {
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
            thread, &Dcct_thread::data_updated, this,
            [this](const Dcct_data &d) {
                buffers.append(d);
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
    QList<QPair<int, bool>> connections_without_timeouts() const
    {
        QList<QPair<int, bool>> kept;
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
            if (d.korvex_f_ver != QLatin1String("-"))
                return true;
        }
        return false;
    }

    int count_code(int code) const
    {
        int n = 0;
        for (const auto &report : connections)
            n += report.first == code;
        return n;
    }

    // The samples of every published buffer, in order, as (time, current) pairs.
    QList<QPair<double, double>> published_samples() const
    {
        QList<QPair<double, double>> samples;
        for (const Dcct_data &d : buffers) {
            const QVector<double> &time = d.fill_b ? d.time_a : d.time_b;
            const QVector<double> &current = d.fill_b ? d.current_a : d.current_b;
            for (int i = 0; i < time.size(); ++i)
                samples.append({time[i], current[i]});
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

    QList<QPair<int, bool>> connections;
    QList<Read_progress> read_progress;
    QList<Dcct_data> statuses;
    QList<Dcct_data> buffers;
    QList<Dcct_data> files;
    QList<Dcct_data> starts;
    QList<Dcct_data> found_acquiring;
    QStringList events;
};
