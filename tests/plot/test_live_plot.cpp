#include "dcct_data.h"
#include "live_plot.h"
#include "plot_settings.h"
#include "sample_batch.h"
#include "summary_graph.h"

#include <QSettings>
#include <QStatusBar>
#include <QtTest>
#include <qcustomplot.h>

#include <cmath>

// The live plot on its own: the drawing from block summaries, the point bound and the time base.
class TestLivePlot : public QObject
{
    Q_OBJECT

private slots:
    void summary_draws_what_every_point_draws_data();
    void summary_draws_what_every_point_draws();
    void summary_follows_drops_and_outside_changes();
    void point_bound_drops_the_oldest_and_says_so_once();
    void point_bound_setting_data();
    void point_bound_setting();
    void lone_unit_starts_at_start_time_and_the_view_follows();
    void batch_of_any_length_data();
    void batch_of_any_length();
};

namespace {
// Exposes the line data a graph hands to the painter.
class Probe : public Summary_graph
{
public:
    using Summary_graph::Summary_graph;
    QVector<QCPGraphData> line_data(bool use_summary) const
    {
        QVector<QCPGraphData> lines;
        QCPGraphDataContainer::const_iterator begin, end;
        getVisibleDataBounds(begin, end, QCPDataRange(0, dataCount()));
        if (use_summary)
            getOptimizedLineData(&lines, begin, end);
        else
            QCPGraph::getOptimizedLineData(&lines, begin, end);
        return lines;
    }
};

// Per pixel column: the lowest and highest value drawn into it.
QMap<int, QPair<double, double>> column_spans(const QVector<QCPGraphData> &lines, QCPAxis *axis)
{
    QMap<int, QPair<double, double>> spans;
    for (const QCPGraphData &point : lines) {
        const int column = int(std::floor(axis->coordToPixel(point.key)));
        auto it = spans.find(column);
        if (it == spans.end())
            spans.insert(column, {point.value, point.value});
        else
            *it = {qMin(it->first, point.value), qMax(it->second, point.value)};
    }
    return spans;
}

Sample_batch batch(const QVector<double> &time, const QVector<double> &current)
{
    Sample_batch b;
    b.frequency = 100.0;
    for (const double t : time) {
        b.counter.append(quint64(std::llround(t * b.frequency)));
        b.time.append(1.7e9 + t);
        b.status.append(0);
    }
    b.seconds = time;
    b.current = current;
    return b;
}
} // namespace

void TestLivePlot::summary_draws_what_every_point_draws_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<double>("view_fraction");
    QTest::newRow("1 M points, all in view") << 1'000'000 << 1.0;
    QTest::newRow("1 M points, a third in view") << 1'000'000 << 0.33;
    QTest::newRow("few points: QCustomPlot's own sampling") << 5'000 << 1.0;
}

void TestLivePlot::summary_draws_what_every_point_draws()
{
    QFETCH(int, points);
    QFETCH(double, view_fraction);
    QCustomPlot plot;
    plot.resize(1200, 500);
    auto *graph = new Probe(plot.xAxis, plot.yAxis);
    QVector<QCPGraphData> data(points);
    for (int i = 0; i < points; ++i)
        data[i] = QCPGraphData(i * 1e-4, std::sin(i * 0.001) * 100 + (i % 97) * 0.5);
    graph->append(data);
    plot.xAxis->setRange(0, points * 1e-4 * view_fraction);
    plot.replot();
    const auto with_summary = column_spans(graph->line_data(true), plot.xAxis);
    const auto every_point = column_spans(graph->line_data(false), plot.xAxis);
    QVERIFY(with_summary.size() > 100);
    // What one drawing puts into a column the other has within a pixel: blocks of points at a
    // column's edge may go to the neighbouring column, nothing more.
    auto within_a_pixel = [](const QMap<int, QPair<double, double>> &drawn,
                              const QMap<int, QPair<double, double>> &reference) {
        int outside = 0;
        for (auto it = drawn.begin(); it != drawn.end(); ++it) {
            double low = INFINITY, high = -INFINITY;
            for (int column = it.key() - 1; column <= it.key() + 1; ++column) {
                if (reference.contains(column)) {
                    low = qMin(low, reference[column].first);
                    high = qMax(high, reference[column].second);
                }
            }
            if (it->first < low - 1e-9 || it->second > high + 1e-9)
                ++outside;
        }
        return outside;
    };
    QCOMPARE(within_a_pixel(with_summary, every_point), 0);
    QCOMPARE(within_a_pixel(every_point, with_summary), 0);
    // And the drawing spans the same columns.
    QVERIFY(qAbs(with_summary.size() - every_point.size()) <= 2);
    QVERIFY(graph->line_data(true).size() <= 2 * 1200 + 8);
}

void TestLivePlot::summary_follows_drops_and_outside_changes()
{
    QCustomPlot plot;
    plot.resize(800, 400);
    auto *graph = new Probe(plot.xAxis, plot.yAxis);
    QVector<QCPGraphData> data(400'000);
    for (int i = 0; i < data.size(); ++i)
        data[i] = QCPGraphData(i, i < 1000 ? 1e6 : (i % 10));
    graph->append(data);
    const int whole_blocks = 1000 / Summary_graph::block_size * Summary_graph::block_size;
    QCOMPARE(graph->drop_oldest(1000), whole_blocks);
    QCOMPARE(graph->dataCount(), 400'000 - whole_blocks);
    graph->drop_oldest(256);
    plot.xAxis->setRange(0, 400'000);
    // The dropped peak is gone from the drawing too.
    double highest = 0;
    for (const QCPGraphData &point : graph->line_data(true))
        highest = qMax(highest, point.value);
    QCOMPARE(highest, 9.0);
    // Changed behind its back, the graph summarises again before it draws.
    graph->data()->clear();
    graph->data()->add(QCPGraphData(1, 5));
    graph->data()->add(QCPGraphData(2, 6));
    QCOMPARE(graph->line_data(true).size(), 2);
}

void TestLivePlot::point_bound_drops_the_oldest_and_says_so_once()
{
    QCustomPlot plot;
    QStatusBar status;
    Live_plot live(&plot, &status, 1000);
    live.setup_plot();
    Unit_graphs graphs = live.add_unit_graphs();
    live.start_unit_trace(graphs, "Line-4", 0, false);
    int sent = 0;
    for (int round = 0; round < 30; ++round) {
        QVector<double> time, current;
        for (int i = 0; i < 100; ++i, ++sent) {
            time.append(sent * 0.01);
            current.append(sent);
        }
        live.append_batch(graphs, batch(time, current), [] { return std::nullopt; });
        QVERIFY(graphs.current->dataCount() <= 1000);
        if (round == 10) {
            QVERIFY(status.currentMessage().contains("1000"));
            status.clearMessage();
        }
    }
    // The newest points are all there, in order; it was said once.
    auto data = graphs.current->data();
    QCOMPARE((data->constEnd() - 1)->value, double(sent - 1));
    QVERIFY(data->size() >= 1000 - 128); // the bound less the slack of a drop
    QCOMPARE(status.currentMessage(), QString());
    for (auto it = data->constBegin() + 1; it != data->constEnd(); ++it)
        QCOMPARE(it->value, (it - 1)->value + 1);
}

void TestLivePlot::point_bound_setting_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("bound");
    QTest::newRow("not stored") << QVariant() << 20'000'000;
    QTest::newRow("stored") << QVariant("5000") << 5000;
    QTest::newRow("not a number") << QVariant("many") << 20'000'000;
    QTest::newRow("negative") << QVariant(-3) << 20'000'000;
    // Beyond what a Qt 5 container holds the plot would crash: the setting is capped.
    QTest::newRow("beyond a container") << QVariant(1'000'000'000) << 120'000'000;
}

void TestLivePlot::point_bound_setting()
{
    QFETCH(QVariant, stored);
    QFETCH(int, bound);
    QSettings settings(QStringLiteral("Halvorn"), QStringLiteral("KORVEX Viewer"));
    if (stored.isValid())
        settings.setValue(QStringLiteral("plotPointsPerGraph"), stored);
    else
        settings.remove(QStringLiteral("plotPointsPerGraph"));
    settings.sync();
    QCOMPARE(Plot_settings::points_per_graph(), bound);
    settings.remove(QStringLiteral("plotPointsPerGraph"));
}

void TestLivePlot::lone_unit_starts_at_start_time_and_the_view_follows()
{
    QCustomPlot plot;
    QStatusBar status;
    Live_plot live(&plot, &status, 1'000'000);
    live.setup_plot();
    Unit_graphs graphs = live.add_unit_graphs();
    live.start_unit_trace(graphs, "Line-4", 7, false);
    const double origin = live.start_time();
    QVERIFY(qAbs(origin - QDateTime::currentSecsSinceEpoch()) <= 1);
    QCOMPARE(plot.xAxis->range(), QCPRange(origin, origin + 60));
    live.append_batch(graphs, batch({12.5, 13.0, 40.0}, {1, 2, 3}), [] { return std::nullopt; });
    QCOMPARE(graphs.current->data()->constBegin()->key, origin);
    QCOMPARE(plot.xAxis->range(), QCPRange(origin, origin + 60)); // newest key origin + 27.5
    live.append_batch(graphs, batch({75.0}, {4}), [] { return std::nullopt; });
    // The newest sample sits 10 s left of the right edge; the view keeps its width.
    QCOMPARE(plot.xAxis->range().upper, origin + 62.5 + 10);
    QCOMPARE(plot.xAxis->range().size(), 60.0);
}

void TestLivePlot::batch_of_any_length_data()
{
    QTest::addColumn<int>("length");
    QTest::newRow("empty") << 0;
    QTest::newRow("one sample") << 1;
    QTest::newRow("five samples") << 5;
    QTest::newRow("a tick's worth") << 8000;
}

void TestLivePlot::batch_of_any_length()
{
    QFETCH(int, length);
    QCustomPlot plot;
    QStatusBar status;
    Live_plot live(&plot, &status, 1'000'000);
    live.setup_plot();
    Unit_graphs graphs = live.add_unit_graphs();
    live.start_unit_trace(graphs, "Line-4", 0, false);
    QVector<double> time, current;
    for (int i = 0; i < length; ++i) {
        time.append(i * 1e-5);
        current.append(i);
    }
    live.append_batch(graphs, batch(time, current), [] { return std::nullopt; });
    QCOMPARE(graphs.current->dataCount(), length);
    QCOMPARE(graphs.head_temp->dataCount(), 0);
    if (length > 0)
        QCOMPARE((graphs.current->data()->constEnd() - 1)->value, double(length - 1));
}

QTEST_MAIN(TestLivePlot)
#include "test_live_plot.moc"
