#pragma once

#include <qcustomplot.h>

#include <QVector>

// A graph that stays fast to draw with many millions of points. It keeps, beside the data
// container, the smallest and largest value of every block of consecutive points, and draws a
// view in which blocks are narrower than a pixel column from those summaries: a replot then
// costs in proportion to the blocks in view instead of the points. The data container still
// holds every point, for export and for whatever reads data().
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

    static constexpr int block_size = 128;

protected:
    void getOptimizedLineData(QVector<QCPGraphData> *lineData,
        const QCPGraphDataContainer::const_iterator &begin,
        const QCPGraphDataContainer::const_iterator &end) const override;

private:
    struct Block
    {
        double min;
        double max;
    };

    // Summarises every point from index on; blocks before it stay.
    void summarise_from(int index) const;
    void ensure_summary() const;

    // Block i covers the container's points i * block_size .. (i + 1) * block_size - 1. Kept
    // mutable: someone else may have changed data() since, and drawing then rebuilds it.
    mutable QVector<Block> blocks;
    mutable int summarised = 0;
};
