#include "summary_graph.h"

#include <cmath>
#include <limits>

namespace {
// Below this many points per pixel column QCustomPlot's own sampling is as cheap as the summary.
constexpr double points_per_column_for_summary = 2.0 * Summary_graph::block_size;
} // namespace

Summary_graph::Summary_graph(QCPAxis *key_axis, QCPAxis *value_axis)
    : QCPGraph(key_axis, value_axis)
{ }

void Summary_graph::append(const QVector<QCPGraphData> &points)
{
    if (points.isEmpty())
        return;
    ensure_summary();
    const int old_size = data()->size();
    const bool in_order = old_size == 0 || !(points.first().key < (data()->constEnd() - 1)->key);
    data()->add(points, true);
    // Points that land before older ones are merged into the container, which moves indices.
    summarise_from(in_order ? old_size : 0);
}

void Summary_graph::clear_points()
{
    data()->clear();
    for (QVector<Block> &level : blocks)
        level.clear();
    summarised = 0;
}

int Summary_graph::drop_oldest(int count)
{
    ensure_summary();
    const int size = data()->size();
    count = qMin(count, size) / block_size * block_size;
    if (count <= 0)
        return 0;
    if (count == size) {
        clear_points();
        return size;
    }
    data()->removeBefore((data()->constBegin() + count)->key);
    const int dropped = size - data()->size();
    if (dropped == count) {
        summarised -= count;
        blocks[0].remove(0, count / block_size);
        for (int level = 1; level < levels; ++level) {
            if (count % points_per_block(level) == 0)
                blocks[level].remove(0, count / points_per_block(level));
            else
                summarise_level_from(level, 0); // from the finer level, not from the points
        }
    } else {
        // Equal keys across the cut: the container kept a few more, so blocks no longer align.
        summarise_from(0);
    }
    return dropped;
}

void Summary_graph::ensure_summary() const
{
    if (summarised != mDataContainer->size())
        summarise_from(0);
}

void Summary_graph::summarise_from(int index) const
{
    summarised = mDataContainer->size();
    for (int level = 0; level < levels; ++level)
        summarise_level_from(level, index / points_per_block(level));
}

void Summary_graph::summarise_level_from(int level, int first_block) const
{
    QVector<Block> &level_blocks = blocks[level];
    level_blocks.resize(first_block);
    if (level == 0) {
        const int size = mDataContainer->size();
        const QCPGraphDataContainer::const_iterator points = mDataContainer->constBegin();
        for (int start = first_block * block_size; start < size; start += block_size) {
            const int stop = qMin(start + block_size, size);
            Block block {std::numeric_limits<double>::infinity(),
                -std::numeric_limits<double>::infinity(), points[stop - 1].key};
            for (int i = start; i < stop; ++i) {
                const double value = points[i].value;
                if (value < block.min)
                    block.min = value;
                if (value > block.max)
                    block.max = value;
            }
            level_blocks.append(block);
        }
        return;
    }
    const QVector<Block> &finer = blocks[level - 1];
    for (int start = first_block * fan_out; start < finer.size(); start += fan_out) {
        const int stop = qMin(start + fan_out, finer.size());
        Block block {std::numeric_limits<double>::infinity(),
            -std::numeric_limits<double>::infinity(), finer[stop - 1].last_key};
        for (int i = start; i < stop; ++i) {
            if (finer[i].min < block.min)
                block.min = finer[i].min;
            if (finer[i].max > block.max)
                block.max = finer[i].max;
        }
        level_blocks.append(block);
    }
}

void Summary_graph::getOptimizedLineData(QVector<QCPGraphData> *lineData,
    const QCPGraphDataContainer::const_iterator &begin,
    const QCPGraphDataContainer::const_iterator &end) const
{
    QCPAxis *key_axis = mKeyAxis.data();
    const int count = int(end - begin);
    if (!lineData || !key_axis || !mAdaptiveSampling || count < 2
        || key_axis->orientation() != Qt::Horizontal || key_axis->rangeReversed()
        || key_axis->scaleType() != QCPAxis::stLinear) {
        QCPGraph::getOptimizedLineData(lineData, begin, end);
        return;
    }
    const double columns
        = std::abs(key_axis->coordToPixel((end - 1)->key) - key_axis->coordToPixel(begin->key));
    if (count < points_per_column_for_summary * qMax(1.0, columns)) {
        QCPGraph::getOptimizedLineData(lineData, begin, end);
        return;
    }
    ensure_summary();

    const QCPGraphDataContainer::const_iterator points = mDataContainer->constBegin();
    const int first = int(begin - points);
    const int last = int(end - points); // one past

    lineData->clear();
    lineData->reserve(int(2 * columns) + 4);
    lineData->append(points[first]);
    // The current pixel column, and the key at which the next one starts: points and blocks are
    // placed by comparing keys, the axis is asked once per column.
    double column = std::floor(key_axis->coordToPixel(points[first].key));
    double next_column_key = key_axis->pixelToCoord(column + 1);
    double column_key = points[first].key;
    double low = points[first].value;
    double high = low;
    double previous = low;
    auto flush = [&] {
        if (!(low <= high))
            return; // nothing but NaN in the column
        // Draw the column's span from the end nearer to where the line comes from.
        const bool rising = std::abs(previous - low) <= std::abs(previous - high);
        lineData->append(QCPGraphData(column_key, rising ? low : high));
        if (high != low)
            lineData->append(QCPGraphData(column_key, rising ? high : low));
        previous = rising ? high : low;
    };

    auto start_column_at = [&](double key) {
        flush();
        column = std::floor(key_axis->coordToPixel(key));
        next_column_key = key_axis->pixelToCoord(column + 1);
        column_key = key;
        low = std::numeric_limits<double>::infinity();
        high = -low;
    };

    auto take_point = [&](const QCPGraphData &point) {
        if (point.key >= next_column_key)
            start_column_at(point.key);
        if (point.value < low)
            low = point.value;
        if (point.value > high)
            high = point.value;
    };

    // Single points up to the first whole block, whole blocks, then the single points after the
    // last whole block; the last point is appended as it is. A block goes to the column of its
    // last point: with at least two blocks per column that moves a few points by less than a
    // pixel, and it never reads the points in the middle of the view.
    const int stop = last - 1;
    const int first_block = (first + 1 + block_size - 1) >> block_shift;
    const int end_block = stop >> block_shift;
    int i = first + 1;
    for (; i < qMin(stop, first_block << block_shift); ++i)
        take_point(points[i]);
    int j = first_block;
    while (j < end_block) {
        int level = levels - 1;
        for (; level > 0; --level) {
            // Level l starts a block at every 16^l finest blocks.
            const int span = 1 << (level * fan_out_shift);
            if ((j & (span - 1)) == 0 && j + span <= end_block
                && blocks[level][j >> (level * fan_out_shift)].last_key < next_column_key)
                break;
        }
        const Block &block = blocks[level][j >> (level * fan_out_shift)];
        if (block.last_key >= next_column_key)
            start_column_at(block.last_key);
        if (block.min < low)
            low = block.min;
        if (block.max > high)
            high = block.max;
        j += 1 << (level * fan_out_shift);
    }
    for (i = qMax(i, end_block << block_shift); i < stop; ++i)
        take_point(points[i]);
    flush();
    lineData->append(points[last - 1]);
}
