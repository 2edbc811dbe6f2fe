#pragma once

#include <qcustomplot.h>

#include <QVector>

// A graph that stays fast to draw with many millions of points. It keeps, beside the data
// container, the smallest and largest value of every block of consecutive points, at a few block
// sizes, and draws each pixel column from the largest blocks that fit in it: a replot then costs
// in proportion to the pixel columns, not to the points in view. The data container still holds
// every point, for export and for whatever reads data().
class Summary_graph : public QCPGraph
{
    Q_OBJECT

public:
    Summary_graph(QCPAxis *key_axis, QCPAxis *value_axis);

    // Points in ascending key order, after every point already held.
    void append(const QVector<QCPGraphData> &points);
    void clear_points();
    // Drops about count of the oldest points (whole blocks); returns how many went.
    int drop_oldest(int count);

    // Points per block of the finest summary; each coarser one joins 16 blocks of the one below.
    static constexpr int block_shift = 5;
    static constexpr int fan_out_shift = 4;
    static constexpr int block_size = 1 << block_shift;
    static constexpr int fan_out = 1 << fan_out_shift;
    static constexpr int levels = 4;

protected:
    void getOptimizedLineData(QVector<QCPGraphData> *lineData,
        const QCPGraphDataContainer::const_iterator &begin,
        const QCPGraphDataContainer::const_iterator &end) const override;

private:
    // Kept beside each other so that a view of millions of points reads them in one sweep.
    struct Block
    {
        double min;
        double max;
        double last_key;
    };

    static constexpr int points_per_block(int level)
    {
        int size = block_size;
        for (int l = 0; l < level; ++l)
            size *= fan_out;
        return size;
    }
    // Summarises every point from index on; blocks before it stay.
    void summarise_from(int index) const;
    void summarise_level_from(int level, int first_block) const;
    void ensure_summary() const;

    // Block i of level l covers the container's points from i * points_per_block(l) on. Kept
    // mutable: someone else may have changed data() since, and drawing then rebuilds it.
    mutable QVector<Block> blocks[levels];
    mutable int summarised = 0;
};
