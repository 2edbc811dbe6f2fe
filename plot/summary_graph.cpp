// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/summary_graph.h"

#include "plot/trace_storage.h"

#include <cmath>
#include <limits>

namespace {
// Below this many points per pixel column QCustomPlot's own sampling is as cheap as the summary.
constexpr double points_per_column_for_summary = 2.0 * Summary_graph::block_size;
// A vertex is left out only if every vertex left out since the last kept one stays near the
// line; the check looks back this far at most.
constexpr int longest_thinned_run = 16;

double squared_distance_to_segment(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    const double length_squared = dx * dx + dy * dy;
    double t = 0.0;
    if (length_squared > 0.0)
        t = qBound(0.0, ((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / length_squared, 1.0);
    const double ex = p.x() - (a.x() + t * dx);
    const double ey = p.y() - (a.y() + t * dy);
    return ex * ex + ey * ey;
}

bool drawable(const QPointF &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// The vertices of the line that the painter needs: a vertex within tolerance of the segment
// between its kept neighbours is left out. Points that are not finite break the line and stay.
QVector<QPointF> thinned(const QVector<QPointF> &lines, double tolerance)
{
    const double squared_tolerance = tolerance * tolerance;
    QVector<QPointF> kept;
    kept.reserve(lines.size());
    const int n = lines.size();
    int i = 0;
    while (i < n) {
        if (!drawable(lines[i])) {
            kept.append(lines[i++]);
            continue;
        }
        int run_end = i; // last drawable vertex of this stretch
        while (run_end + 1 < n && drawable(lines[run_end + 1]))
            ++run_end;
        int anchor = i;
        kept.append(lines[i]);
        for (int k = i + 1; k < run_end; ++k) {
            bool near = k - anchor <= longest_thinned_run;
            for (int m = anchor + 1; near && m <= k; ++m)
                near = squared_distance_to_segment(lines[m], lines[anchor], lines[k + 1])
                    <= squared_tolerance;
            if (!near) {
                kept.append(lines[k]);
                anchor = k;
            }
        }
        if (run_end > i)
            kept.append(lines[run_end]);
        i = run_end + 1;
    }
    return kept;
}
} // namespace

Summary_graph::Summary_graph(QCPAxis *key_axis, QCPAxis *value_axis)
    : QCPGraph(key_axis, value_axis), storage(new Trace_storage)
{
    setData(QSharedPointer<QCPGraphDataContainer>(storage));
}

Trace_storage *Summary_graph::own_storage() const
{
    return mDataContainer.data() == storage ? storage : nullptr;
}

int Summary_graph::storage_moves() const
{
    return storage->compactions();
}

int Summary_graph::storage_wraps() const
{
    return storage->wraps();
}

int Summary_graph::room_before_move() const
{
    Trace_storage *own = own_storage();
    return own && own->room() > 0 && !own->is_ring() ? own->tail_room()
                                                     : std::numeric_limits<int>::max();
}

void Summary_graph::move_storage()
{
    if (Trace_storage *own = own_storage())
        own->compact();
}

void Summary_graph::append(const QVector<QCPGraphData> &points)
{
    if (points.isEmpty())
        return;
    ensure_summary();
    const int old_size = data()->size();
    const bool in_order = old_size == 0 || !(points.first().key < (data()->constEnd() - 1)->key);
    Trace_storage *own = own_storage();
    if (own && in_order) {
        if (old_size == 0 && own->room() < point_capacity) {
            own->reserve(point_capacity);
        }
        own->append_in_order(points.constData(), points.size());
        summarise_from(old_size);
        return;
    }
    if (own)
        own->merge(points.constData(), points.size());
    else
        data()->add(points, true);
    // Points that land before older ones are merged into the container, which moves indices.
    summarise_from(in_order ? old_size : 0);
}

void Summary_graph::append(const double *keys, const double *values, int count)
{
    if (count <= 0)
        return;
    Trace_storage *own = own_storage();
    const int old_size = data()->size();
    if (!own || (old_size > 0 && keys[0] < (data()->constEnd() - 1)->key)) {
        QVector<QCPGraphData> points(count);
        for (int i = 0; i < count; ++i)
            points[i] = QCPGraphData(keys[i], values[i]);
        append(points);
        return;
    }
    ensure_summary();
    if (old_size == 0 && own->room() < point_capacity) {
        own->reserve(point_capacity);
    }
    own->append_in_order(keys, values, count);
    summarise_from(old_size);
}

void Summary_graph::adopt(QVector<QCPGraphData> points, const QVector<Block> &finest)
{
    Trace_storage *own = own_storage();
    if (!own) {
        data()->set(points, true);
    } else {
        own->adopt(std::move(points));
    }
    forget_summary();
    const qint64 blocks_needed = (qint64(data()->size()) + block_size - 1) / block_size;
    if (finest.size() != blocks_needed) {
        summarise_from(0);
        return;
    }
    // Only the coarser levels are left to make, from a sixty-fourth of the points. The sums
    // for statistics wait until a range is asked for.
    moments_made = false;
    for (const Block &block : finest)
        blocks[0].push_back(block);
    summarised = data()->size();
    for (int level = 1; level < levels; ++level)
        summarise_level_from(level, 0);
}

void Summary_graph::clear_points()
{
    if (Trace_storage *own = own_storage())
        own->clear_points();
    else
        data()->clear();
    forget_summary();
    breaks.clear();
}

void Summary_graph::break_line(double before_key, double after_key)
{
    // Breaks older than the oldest point kept draw nothing any more.
    const double oldest = data()->isEmpty() ? before_key : data()->constBegin()->key;
    while (!breaks.isEmpty() && breaks.first().second < oldest)
        breaks.removeFirst();
    breaks.append({before_key, after_key});
}

QVector<QPointF> Summary_graph::with_breaks(const QVector<QPointF> &lines) const
{
    // A point that is not finite ends one stroke and starts the next. The lines run from left
    // to right; a gap narrower than a pixel has nothing to break.
    QCPAxis *key_axis = mKeyAxis.data();
    if (breaks.isEmpty() || !key_axis || key_axis->orientation() != Qt::Horizontal
        || key_axis->rangeReversed() || lines.isEmpty())
        return lines;
    QVector<QPointF> broken;
    broken.reserve(lines.size() + 2);
    const QPointF gap(
        std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN());
    int next = 0;
    for (const auto &[before, after] : breaks) {
        const double from = key_axis->coordToPixel(before);
        const double to = key_axis->coordToPixel(after);
        if (to - from < 1.0 || to < lines.first().x() || from > lines.last().x())
            continue;
        while (next < lines.size() && lines[next].x() <= from)
            broken.append(lines[next++]);
        if (next > 0 && next < lines.size())
            broken.append(gap);
    }
    while (next < lines.size())
        broken.append(lines[next++]);
    return broken;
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
    Trace_storage *own = own_storage();
    if (!own) {
        data()->removeBefore((data()->constBegin() + count)->key);
        const int dropped = size - data()->size();
        forget_summary();
        summarise_from(0);
        return dropped;
    }
    own->drop_front(count);
    origin += count;
    summarised -= count;
    // Whole blocks before the first point go from the front of each level; the others stay
    // where they are.
    for (int level = 0; level < levels; ++level) {
        const qint64 dead = qMin<qint64>(
            origin / points_per_block(level) - block_base[level], qint64(blocks[level].size()));
        if (dead > 0) {
            blocks[level].drop_front(dead);
            if (moments_made)
                moments[level].drop_front(dead);
            block_base[level] += dead;
        }
    }
    return count;
}

void Summary_graph::forget_summary() const
{
    for (int level = 0; level < levels; ++level) {
        blocks[level].clear();
        moments[level].clear();
        block_base[level] = 0;
    }
    moments_made = true;
    origin = 0;
    summarised = 0;
}

void Summary_graph::ensure_summary() const
{
    if (summarised != mDataContainer->size()) {
        forget_summary();
        summarise_from(0);
    }
}

void Summary_graph::summarise_from(int index) const
{
    summarised = mDataContainer->size();
    const qint64 point = origin + index;
    for (int level = 0; level < levels; ++level)
        summarise_level_from(level, point / points_per_block(level));
}

void Summary_graph::summarise_level_from(int level, qint64 first_block) const
{
    Chunked_list<Block> &level_blocks = blocks[level];
    Chunked_list<Moments> &level_moments = moments[level];
    const qint64 keep = first_block - block_base[level];
    if (keep < 0) {
        level_blocks.clear();
        level_moments.clear();
        block_base[level] = first_block;
    } else if (keep < qint64(level_blocks.size())) {
        level_blocks.truncate(keep);
        level_moments.truncate(keep);
    }
    constexpr double inf = std::numeric_limits<double>::infinity();
    if (level == 0) {
        const qint64 size = mDataContainer->size();
        const QCPGraphDataContainer::const_iterator points = mDataContainer->constBegin();
        for (qint64 b = block_base[0] + qint64(level_blocks.size());; ++b) {
            const qint64 start = qMax<qint64>(0, b * block_size - origin);
            if (start >= size)
                break;
            const qint64 stop = qMin<qint64>(b * block_size - origin + block_size, size);
            Block block {inf, -inf, points[int(stop - 1)].key};
            for (qint64 i = start; i < stop; ++i) {
                const double value = points[int(i)].value;
                if (value < block.min)
                    block.min = value;
                if (value > block.max)
                    block.max = value;
            }
            level_blocks.push_back(block);
            if (moments_made)
                level_moments.push_back(Moments::of(points + int(start), points + int(stop)));
        }
        return;
    }
    const Chunked_list<Block> &finer = blocks[level - 1];
    const qint64 finer_base = block_base[level - 1];
    for (qint64 b = block_base[level] + qint64(level_blocks.size());; ++b) {
        const qint64 start = qMax<qint64>(0, b * fan_out - finer_base);
        if (start >= qint64(finer.size()))
            break;
        const qint64 stop = qMin<qint64>(b * fan_out - finer_base + fan_out, qint64(finer.size()));
        Block block {inf, -inf, -inf};
        Moments joined;
        for (qint64 i = start; i < stop; ++i) {
            if (moments_made)
                joined.add(moments[level - 1][i]);
            if (finer[i].min < block.min)
                block.min = finer[i].min;
            if (finer[i].max > block.max)
                block.max = finer[i].max;
            block.last_key = finer[i].last_key;
        }
        level_blocks.push_back(block);
        if (moments_made)
            level_moments.push_back(joined);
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

    // The block of a level by its number counted from the first point the trace ever held.
    auto block_at = [this](int level, qint64 number) -> const Block & {
        return blocks[level][number - block_base[level]];
    };

    // Single points up to the first whole block, whole blocks, then the single points after the
    // last whole block; the last point is appended as it is. A block goes to the column of its
    // last point: with at least two blocks per column that moves a few points by less than a
    // pixel, and it never reads the points in the middle of the view. The container's first
    // point starts a finest block, so container indices and block bounds line up.
    const qint64 first_number = origin >> block_shift;
    const int stop = last - 1;
    const int first_block = (first + 1 + block_size - 1) >> block_shift;
    const int end_block = stop >> block_shift;
    int i = first + 1;
    for (; i < qMin(stop, first_block << block_shift); ++i)
        take_point(points[i]);
    int j = first_block;
    while (j < end_block) {
        const qint64 number = first_number + j;
        int level = levels - 1;
        for (; level > 0; --level) {
            // Level l starts a block at every 16^l finest blocks.
            const int span = 1 << (level * fan_out_shift);
            if ((number & (span - 1)) == 0 && j + span <= end_block
                && block_at(level, number >> (level * fan_out_shift)).last_key < next_column_key)
                break;
        }
        const Block &block = block_at(level, number >> (level * fan_out_shift));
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

void Summary_graph::drawLinePlot(QCPPainter *painter, const QVector<QPointF> &drawn) const
{
    const QVector<QPointF> lines = mLineStyle == lsLine ? with_breaks(drawn) : drawn;
    if (!vertex_thinning || mLineStyle == lsImpulse || lines.size() < 3) {
        QCPGraph::drawLinePlot(painter, lines);
        return;
    }
    QCPGraph::drawLinePlot(painter, thinned(lines, vertex_tolerance_px));
}
