// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/plot_memory_budget.h"

#include "plot/plot_settings.h"
#include "plot/summary_graph.h"

#include <qcustomplot.h>

#include <limits>

namespace {
QList<Summary_graph *> traces(QCustomPlot *plot)
{
    QList<Summary_graph *> found;
    for (int i = 0; i < plot->graphCount(); ++i)
        if (auto *graph = qobject_cast<Summary_graph *>(plot->graph(i)))
            found.append(graph);
    return found;
}
} // namespace

Plot_memory_budget::Plot_memory_budget(QCustomPlot *plot, qint64 bytes)
    : plot(plot), bytes_(qMax<qint64>(bytes, 0)),
      points_(qMax<qint64>(bytes_ / qint64(sizeof(QCPGraphData)), 4 * Summary_graph::block_size))
{
    const qint64 most = Plot_settings::most_points_per_graph;
    capacity = int(qMin(2 * points_, most));
    trace_points = int(qMin(points_, most / 2));
}

void Plot_memory_budget::move_one_trace(const QList<Summary_graph *> &all)
{
    // A trace moves once the points dropped from its front have used up an eighth of its room;
    // so early that the next trace due can wait for a later batch.
    constexpr qint64 least_between_moves_ms = 250;
    if (since_move.isValid() && since_move.elapsed() < least_between_moves_ms)
        return;
    Summary_graph *tightest = nullptr;
    for (Summary_graph *graph : all)
        if (graph->room_before_move() < capacity / 8
            && (!tightest || graph->room_before_move() < tightest->room_before_move()))
            tightest = graph;
    if (!tightest)
        return;
    tightest->move_storage();
    since_move.start();
}

qint64 Plot_memory_budget::share_per_trace() const
{
    int holding = 0;
    for (Summary_graph *graph : traces(plot))
        holding += graph->dataCount() > 0 ? 1 : 0;
    return qMin<qint64>(trace_points, points_ / qMax(1, holding));
}

qint64 Plot_memory_budget::enforce()
{
    const QList<Summary_graph *> all = traces(plot);
    // Dropping a little more than the excess keeps a full plot from moving on every batch.
    const int step = qMax<qint64>(Summary_graph::block_size,
        points_ / 128 / Summary_graph::block_size * Summary_graph::block_size);
    qint64 dropped = 0;
    qint64 total = 0;
    for (Summary_graph *graph : all) {
        const int excess = graph->dataCount() - trace_points;
        if (excess > 0)
            dropped += graph->drop_oldest(qMin(excess + step, graph->dataCount() - 1));
        total += graph->dataCount();
    }
    move_one_trace(all);
    while (total > points_) {
        // The trace whose oldest point is the oldest of all.
        Summary_graph *oldest = nullptr;
        double oldest_key = std::numeric_limits<double>::infinity();
        for (Summary_graph *graph : all) {
            if (graph->dataCount() <= Summary_graph::block_size)
                continue;
            const double key = graph->data()->constBegin()->key;
            if (!oldest || key < oldest_key) {
                oldest = graph;
                oldest_key = key;
            }
        }
        if (!oldest)
            break;
        // Never the newest point of a trace.
        const int went = oldest->drop_oldest(qMin<qint64>(step, oldest->dataCount() - 1));
        if (went == 0)
            break;
        dropped += went;
        total -= went;
    }
    return dropped;
}
