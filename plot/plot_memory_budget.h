// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QtGlobal>

class QCustomPlot;
class Summary_graph;

// The memory the points of all traces of one plot may take together. Past it the oldest points
// go, from whichever trace holds the oldest, in whole blocks, so that the newest point of every
// trace stays and a full plot does not shift on every batch.
class Plot_memory_budget
{
public:
    Plot_memory_budget(QCustomPlot *plot, qint64 bytes);

    qint64 bytes() const { return bytes_; }
    qint64 points() const { return points_; }
    // The most points one trace holds, whatever the budget: a Qt 5 container has at most 2 GiB,
    // and the trace's storage maps its room twice into it.
    int points_per_trace() const { return trace_points; }
    // The room a trace reserves when its first points come.
    int trace_capacity() const { return capacity; }
    // The share of the budget each trace that holds points has now.
    qint64 share_per_trace() const;
    // Drops the oldest points until the plot is within budget; returns how many went. Moves at
    // most one trace whose storage runs out of room, and not twice within a batch interval.
    qint64 enforce();

private:
    void move_one_trace(const QList<Summary_graph *> &all);

    QCustomPlot *plot;
    qint64 bytes_;
    qint64 points_;
    int trace_points;
    int capacity;
    QElapsedTimer since_move;
};
