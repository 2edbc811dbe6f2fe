// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/range_statistics.h"

#include "plot/summary_graph.h"

#include <algorithm>

#include <cmath>

Moments Moments::of(
    QCPGraphDataContainer::const_iterator begin, QCPGraphDataContainer::const_iterator end)
{
    Moments moments;
    for (auto it = begin; it != end; ++it) {
        if (!std::isnan(it->value)) {
            moments.sum += it->value;
            ++moments.count;
        }
    }
    if (moments.count == 0)
        return moments;
    const double mean = moments.mean();
    for (auto it = begin; it != end; ++it) {
        if (!std::isnan(it->value)) {
            const double deviation = it->value - mean;
            moments.squared_deviations += deviation * deviation;
        }
    }
    return moments;
}

void Moments::add(const Moments &other)
{
    if (other.count == 0)
        return;
    if (count == 0) {
        *this = other;
        return;
    }
    const double difference = other.mean() - mean();
    const double joined = double(count + other.count);
    squared_deviations += other.squared_deviations
        + difference * difference * (double(count) * double(other.count) / joined);
    sum += other.sum;
    count += other.count;
}

Range_statistics Range_statistics::from(
    const Moments &moments, double min, double min_key, double max, double max_key)
{
    Range_statistics statistics;
    if (moments.count == 0)
        return statistics;
    statistics.count = moments.count;
    statistics.mean = moments.mean();
    const double variance = moments.squared_deviations / double(moments.count);
    statistics.std_dev = std::sqrt(variance);
    statistics.rms = std::sqrt(statistics.mean * statistics.mean + variance);
    statistics.min = min;
    statistics.max = max;
    statistics.min_key = min_key;
    statistics.max_key = max_key;
    return statistics;
}

Range_statistics statistics_of(const QCPGraph *graph, double from_key, double to_key)
{
    if (const auto *summary = qobject_cast<const Summary_graph *>(graph))
        return summary->statistics(from_key, to_key);
    if (!(from_key <= to_key))
        return {};
    const QSharedPointer<QCPGraphDataContainer> data = graph->data();
    const auto first = data->findBegin(from_key, false);
    const auto last = data->findEnd(to_key, false);
    const Moments moments = Moments::of(first, last);
    double min = 0.0, max = 0.0, min_key = 0.0, max_key = 0.0;
    bool found = false;
    for (auto it = first; it != last; ++it) {
        if (std::isnan(it->value))
            continue;
        if (!found || it->value < min) {
            min = it->value;
            min_key = it->key;
        }
        if (!found || it->value > max) {
            max = it->value;
            max_key = it->key;
        }
        found = true;
    }
    return Range_statistics::from(moments, min, min_key, max, max_key);
}

Nearest_sample nearest_sample(const QCPGraph *graph, double key)
{
    const QSharedPointer<QCPGraphDataContainer> data = graph->data();
    if (data->isEmpty() || !std::isfinite(key))
        return {};
    const auto begin = data->constBegin();
    const auto end = data->constEnd();
    auto at = std::lower_bound(
        begin, end, key, [](const QCPGraphData &point, double k) { return point.key < k; });
    if (at == end || (at != begin && key - (at - 1)->key <= at->key - key))
        --at;
    return {true, at->key, at->value};
}

QList<QCPGraph *> measured_traces(const QCustomPlot *plot)
{
    QList<QCPGraph *> traces;
    for (int i = 0; i < plot->graphCount(); ++i) {
        QCPGraph *graph = plot->graph(i);
        if (graph->visible() && !graph->name().isEmpty()
            && plot->legend->hasItemWithPlottable(graph))
            traces.append(graph);
    }
    return traces;
}
