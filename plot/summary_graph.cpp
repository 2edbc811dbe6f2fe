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
    blocks.clear();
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
        blocks.remove(0, count / block_size);
        summarised -= count;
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
    const int first_block = index / block_size;
    blocks.resize(first_block);
    const int size = mDataContainer->size();
    const QCPGraphDataContainer::const_iterator points = mDataContainer->constBegin();
    for (int start = first_block * block_size; start < size; start += block_size) {
        Block block {std::numeric_limits<double>::infinity(),
            -std::numeric_limits<double>::infinity()};
        const int stop = qMin(start + block_size, size);
        for (int i = start; i < stop; ++i) {
            const double value = points[i].value;
            if (value < block.min)
                block.min = value;
            if (value > block.max)
                block.max = value;
        }
        blocks.append(block);
    }
    summarised = size;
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
    const double columns = std::abs(
        key_axis->coordToPixel((end - 1)->key) - key_axis->coordToPixel(begin->key));
    if (count < points_per_column_for_summary * qMax(1.0, columns)) {
        QCPGraph::getOptimizedLineData(lineData, begin, end);
        return;
    }
    ensure_summary();

    const QCPGraphDataContainer::const_iterator points = mDataContainer->constBegin();
    const int first = int(begin - points);
    const int last = int(end - points); // one past
    auto column_of = [key_axis](double key) { return std::floor(key_axis->coordToPixel(key)); };

    lineData->clear();
    lineData->reserve(int(2 * columns) + 4);
    lineData->append(points[first]);
    double column = column_of(points[first].key);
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
    auto take = [&](double key_column, double key, double block_low, double block_high) {
        if (key_column != column) {
            flush();
            column = key_column;
            column_key = key;
            low = std::numeric_limits<double>::infinity();
            high = -low;
        }
        if (block_low < low)
            low = block_low;
        if (block_high > high)
            high = block_high;
    };

    int i = first + 1;
    while (i < last - 1) {
        if (i % block_size == 0 && i + block_size <= last - 1) {
            const double first_column = column_of(points[i].key);
            if (first_column == column_of(points[i + block_size - 1].key)) {
                const Block &block = blocks[i / block_size];
                take(first_column, points[i].key, block.min, block.max);
                i += block_size;
                continue;
            }
        }
        const double value = points[i].value;
        take(column_of(points[i].key), points[i].key, value, value);
        ++i;
    }
    flush();
    lineData->append(points[last - 1]);
}
