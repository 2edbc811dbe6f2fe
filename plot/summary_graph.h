// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <qcustomplot.h>

#include <QVector>

#include "plot/chunked_list.h"
#include "plot/range_statistics.h"

class Trace_storage;

// A graph that stays fast to draw with many millions of points. It keeps, beside the data
// container, the smallest and largest value of every block of consecutive points, at a few block
// sizes, and draws each pixel column from the largest blocks that fit in it: a replot then costs
// in proportion to the pixel columns, not to the points in view. The data container still holds
// every point, for export and for whatever reads data(). Before the line is stroked, vertices
// that lie within a fraction of a pixel of the line between their neighbours are left out: wide
// pens cost in proportion to the vertices they stroke.
class Summary_graph : public QCPGraph
{
    Q_OBJECT

public:
    Summary_graph(QCPAxis *key_axis, QCPAxis *value_axis);

    // The room the trace reserves when its first points come: appending up to that many points,
    // and dropping the oldest, never moves the trace.
    void set_point_capacity(int points) { point_capacity = points; }
    // Points in ascending key order, after every point already held.
    void append(const QVector<QCPGraphData> &points);
    void append(const double *keys, const double *values, int count);
    // The smallest and largest value of a block of block_size points (NaN drops out) and the
    // key of its last point.
    struct Block
    {
        double min;
        double max;
        double last_key;
    };
    // Points in ascending key order in place of every point held, taken over without a copy;
    // finest, when not empty, is their summary of finest blocks, made where the points were.
    void adopt(QVector<QCPGraphData> points, const QVector<Block> &finest = {});
    void clear_points();
    // Samples are missing between the points at these two keys (an outage, a counter that
    // jumped): the line is not drawn across. Keys after every break already held.
    void break_line(double before_key, double after_key);
    // Drops about count of the oldest points (whole blocks); returns how many went.
    int drop_oldest(int count);
    // Times the whole trace was moved in its storage since the graph was made.
    int storage_moves() const;
    // Times the newest points went on from the start of the storage's ring, moving nothing.
    int storage_wraps() const;
    // Points that can be appended before the storage must move, and the move itself: done while
    // there is still room, it can be chosen for a batch in which no other trace moves.
    int room_before_move() const;
    void move_storage();

    // The readings with keys from from_key to to_key, both included. It reads the summary's
    // blocks and only the points at the two ends that no whole block covers.
    Range_statistics statistics(double from_key, double to_key) const;
    // The same over container indices first to last, one past.
    Range_statistics statistics_of_points(int first, int last) const;

    // The rate at which the unit took the readings, in Hz; 0 when it is not known.
    void set_sampling_hz(double hz) { sampling_hz_ = hz; }
    double sampling_hz() const { return sampling_hz_; }

    // Off, the line is stroked through every vertex (to compare drawings).
    void set_vertex_thinning(bool on) { vertex_thinning = on; }
    // How far a vertex may lie from the line through its kept neighbours and still be left out.
    static constexpr double vertex_tolerance_px = 0.25;

    // Points per block of the finest summary; each coarser one joins 16 blocks of the one below.
    static constexpr int block_shift = 6;
    static constexpr int fan_out_shift = 4;
    static constexpr int block_size = 1 << block_shift;
    static constexpr int fan_out = 1 << fan_out_shift;
    static constexpr int levels = 4;

protected:
    void getOptimizedLineData(QVector<QCPGraphData> *lineData,
        const QCPGraphDataContainer::const_iterator &begin,
        const QCPGraphDataContainer::const_iterator &end) const override;
    void drawLinePlot(QCPPainter *painter, const QVector<QPointF> &drawn) const override;

private:
    static constexpr int points_per_block(int level)
    {
        int size = block_size;
        for (int l = 0; l < level; ++l)
            size *= fan_out;
        return size;
    }
    // The storage, unless someone gave the graph another container.
    Trace_storage *own_storage() const;
    // Summarises every point from container index on; blocks before it stay.
    void summarise_from(int index) const;
    void summarise_level_from(int level, qint64 first_block) const;
    void ensure_summary() const;
    // The first container index, inside the finest block number of level, whose reading is
    // value (which the block holds as its min or max).
    void make_moments() const;
    int find_in_block(int level, qint64 number, double value, bool is_min) const;
    void forget_summary() const;

    // The lines through the missing samples are broken: both sides of each gap, by key.
    QVector<QPair<double, double>> breaks;
    QVector<QPointF> with_breaks(const QVector<QPointF> &lines) const;

    Trace_storage *storage;
    int point_capacity = 0;
    bool vertex_thinning = true;
    double sampling_hz_ = 0.0;

    // Blocks are numbered from the first point the trace ever held, so that dropping the oldest
    // points only moves where the live blocks start. Block i of level l covers the points
    // numbered from i * points_per_block(l) on; blocks[l][k] is block block_base[l] + k, and the
    // container's first point is point origin (always at a block of the finest level). Kept
    // mutable: someone else may have changed data() since, and drawing then rebuilds it.
    mutable Chunked_list<Block> blocks[levels];
    // The readings' sums of each block, numbered as blocks, for the statistics of a range.
    mutable Chunked_list<Moments> moments[levels];
    // False while the blocks came from elsewhere without their sums (make_moments makes them).
    mutable bool moments_made = true;
    mutable qint64 block_base[levels] = {};
    mutable qint64 origin = 0;
    mutable int summarised = 0;
};
