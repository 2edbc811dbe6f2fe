// SPDX-License-Identifier: GPL-3.0-or-later
// The statistics of a range of a Summary_graph, from the sums kept beside its min/max summary.
#include "plot/summary_graph.h"

#include <algorithm>
#include <cmath>

namespace {
// The extremes of a pass and where they were first seen: a container index, or a block of a
// level by its number, to be searched once the pass is over.
struct Extreme
{
    bool found = false;
    double value = 0.0;
    int index = -1;
    int level = -1;
    qint64 block = 0;
};
} // namespace

Range_statistics Summary_graph::statistics(double from_key, double to_key) const
{
    if (!(from_key <= to_key))
        return {};
    const QCPGraphDataContainer::const_iterator points = mDataContainer->constBegin();
    const QCPGraphDataContainer::const_iterator end = mDataContainer->constEnd();
    const auto by_key = [](const QCPGraphData &point, double key) {
        return point.key < key;
    };
    const auto first = std::lower_bound(points, end, from_key, by_key);
    const auto last = std::upper_bound(
        points, end, to_key, [](double key, const QCPGraphData &point) { return key < point.key; });
    return statistics_of_points(int(first - points), int(last - points));
}

void Summary_graph::make_moments() const
{
    const QCPGraphDataContainer::const_iterator points = mDataContainer->constBegin();
    const qint64 size = mDataContainer->size();
    for (int level = 0; level < levels; ++level) {
        moments[level].clear();
        for (qint64 k = 0; k < blocks[level].size(); ++k) {
            if (level == 0) {
                const qint64 b = block_base[0] + k;
                const qint64 start = qBound<qint64>(0, b * block_size - origin, size);
                const qint64 stop = qBound<qint64>(0, b * block_size - origin + block_size, size);
                moments[0].push_back(Moments::of(points + int(start), points + int(stop)));
                continue;
            }
            const qint64 finer_base = block_base[level - 1];
            const qint64 b = block_base[level] + k;
            const qint64 start = qMax<qint64>(0, b * fan_out - finer_base);
            const qint64 stop
                = qMin<qint64>(b * fan_out - finer_base + fan_out, moments[level - 1].size());
            Moments joined;
            for (qint64 i = start; i < stop; ++i)
                joined.add(moments[level - 1][i]);
            moments[level].push_back(joined);
        }
    }
    moments_made = true;
}

Range_statistics Summary_graph::statistics_of_points(int first, int last) const
{
    ensure_summary();
    if (!moments_made)
        make_moments();
    first = qMax(first, 0);
    last = qMin(last, mDataContainer->size());
    if (first >= last)
        return {};
    const QCPGraphDataContainer::const_iterator points = mDataContainer->constBegin();
    Moments sums;
    Extreme low;
    Extreme high;

    auto take_points = [&](int from, int to) {
        if (from >= to)
            return;
        sums.add(Moments::of(points + from, points + to));
        for (int i = from; i < to; ++i) {
            const double value = points[i].value;
            if (std::isnan(value))
                continue;
            if (!low.found || value < low.value)
                low = {true, value, i};
            if (!high.found || value > high.value)
                high = {true, value, i};
        }
    };

    // The container's first point starts a finest block, so container indices and block bounds
    // line up; a block of a coarser level is taken where it starts and ends inside the range.
    const qint64 first_number = origin >> block_shift;
    const int first_block = (first + block_size - 1) >> block_shift;
    const int end_block = last >> block_shift;
    if (first_block >= end_block) {
        take_points(first, last);
    } else {
        take_points(first, first_block << block_shift);
        int j = first_block;
        while (j < end_block) {
            const qint64 number = first_number + j;
            int level = levels - 1;
            for (; level > 0; --level) {
                const int span = 1 << (level * fan_out_shift);
                if ((number & (span - 1)) == 0 && j + span <= end_block)
                    break;
            }
            const qint64 block_number = number >> (level * fan_out_shift);
            const qint64 at = block_number - block_base[level];
            sums.add(moments[level][at]);
            const Block &block = blocks[level][at];
            j += 1 << (level * fan_out_shift);
            if (!(block.min <= block.max))
                continue; // nothing but breaks in the line
            if (!low.found || block.min < low.value)
                low = {true, block.min, -1, level, block_number};
            if (!high.found || block.max > high.value)
                high = {true, block.max, -1, level, block_number};
        }
        take_points(end_block << block_shift, last);
    }
    if (sums.count == 0)
        return {};
    for (Extreme *extreme : {&low, &high}) {
        if (extreme->index < 0)
            extreme->index
                = find_in_block(extreme->level, extreme->block, extreme->value, extreme == &low);
    }
    return Range_statistics::from(
        sums, low.value, points[low.index].key, high.value, points[high.index].key);
}

int Summary_graph::find_in_block(int level, qint64 number, double value, bool is_min) const
{
    for (; level > 0; --level) {
        const qint64 first_child = number << fan_out_shift;
        const Chunked_list<Block> &finer = blocks[level - 1];
        qint64 child = first_child;
        for (; child < first_child + fan_out - 1; ++child) {
            const Block &block = finer[child - block_base[level - 1]];
            if ((is_min ? block.min : block.max) == value)
                break;
        }
        number = child;
    }
    const QCPGraphDataContainer::const_iterator points = mDataContainer->constBegin();
    const int start = int((number << block_shift) - origin);
    const int stop = qMin(start + block_size, mDataContainer->size()) - 1;
    int i = start;
    while (i < stop && points[i].value != value)
        ++i;
    return i;
}
