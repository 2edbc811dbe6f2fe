// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/dcct_data.h"
#include "link/sample_batch.h"
#include "plot/live_plot.h"
#include "plot/plot_settings.h"
#include "plot/summary_graph.h"
#include "tests/support/event_waits.h"

#include <QElapsedTimer>
#include <QSettings>
#include <QStatusBar>
#include <QtTest>
#include <qcustomplot.h>

#include <cmath>

// The live plot on its own: the drawing from block summaries, the point bound and the time base.
Q_DECLARE_METATYPE(QCPRange)

class Test_live_plot : public QObject
{
    Q_OBJECT

private slots:
    void summary_draws_what_every_point_draws_data();
    void summary_draws_what_every_point_draws();
    void summary_follows_drops_and_outside_changes();
    void wide_pens_draw_the_same_picture_with_fewer_vertices();
    void memory_budget_drops_the_oldest_and_says_so_once_data();
    void memory_budget_drops_the_oldest_and_says_so_once();
    void memory_budget_setting_data();
    void memory_budget_setting();
    void lone_unit_is_drawn_at_its_sample_times_and_the_view_follows();
    void a_clock_set_back_is_followed_by_the_view();
    void missing_samples_break_the_line_data();
    void missing_samples_break_the_line();
    void taken_over_trace_goes_on_for_the_same_acquisition_data();
    void taken_over_trace_goes_on_for_the_same_acquisition();
    void units_started_together_share_one_time_base();
    void batch_of_any_length_data();
    void batch_of_any_length();
    void no_legend_box_and_no_epoch_before_the_first_trace();
    void redraws_follow_the_time_axis_not_the_batches_data();
    void redraws_follow_the_time_axis_not_the_batches();
    void readings_outside_the_current_axis_data();
    void readings_outside_the_current_axis();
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
        else // QCustomPlot's own sampling, the reference the summary is held to.
            // NOLINTNEXTLINE(bugprone-parent-virtual-call)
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

// Samples taken t seconds after the acquisition's counter origin, time_base.
Sample_batch batch(
    const QVector<double> &time, const QVector<double> &current, double time_base = 1.7e9)
{
    Sample_batch b;
    b.frequency = 100.0;
    b.time_base = time_base;
    for (const double t : time) {
        b.counter.append(quint64(std::llround(t * b.frequency)));
        b.time.append(time_base + t);
        b.status.append(0);
    }
    b.seconds = time;
    b.current = current;
    return b;
}
} // namespace

void Test_live_plot::summary_draws_what_every_point_draws_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<double>("view_fraction");
    QTest::addColumn<int>("dropped");
    // clang-format off
    QTest::newRow("1 M points, all in view") << 1'000'000 << 1.0 << 0;
    QTest::newRow("1 M points, a third in view") << 1'000'000 << 0.33 << 0;
    QTest::newRow("few points: QCustomPlot's own sampling") << 5'000 << 1.0 << 0;
    // Not a whole block of the coarsest level: the coarse blocks at the new start are cut.
    constexpr int coarsest_block = Summary_graph::block_size
        << ((Summary_graph::levels - 1) * Summary_graph::fan_out_shift);
    QTest::newRow("1 M points, the oldest dropped")
        << 1'000'000 << 1.0 << 3 * coarsest_block + 7 * Summary_graph::block_size;
    // clang-format on
}

void Test_live_plot::summary_draws_what_every_point_draws()
{
    QFETCH(int, points);
    QFETCH(double, view_fraction);
    QFETCH(int, dropped);
    QCustomPlot plot;
    plot.resize(1200, 500);
    auto *graph = new Probe(plot.xAxis, plot.yAxis);
    QVector<QCPGraphData> data(points);
    for (int i = 0; i < points; ++i)
        data[i] = QCPGraphData(i * 1e-4, std::sin(i * 0.001) * 100 + (i % 97) * 0.5);
    graph->append(data);
    QCOMPARE(graph->drop_oldest(dropped), dropped);
    const double first_key = dropped * 1e-4;
    plot.xAxis->setRange(first_key, first_key + (points - dropped) * 1e-4 * view_fraction);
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
            double low = qInf(), high = -qInf();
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

void Test_live_plot::summary_follows_drops_and_outside_changes()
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

namespace {
// Per pixel column of an image: the topmost and lowest row that is not background.
QVector<QPair<int, int>> ink_extents(const QImage &image, const QColor &background, int least)
{
    QVector<QPair<int, int>> extents(image.width(), {-1, -1});
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QColor c(row[x]);
            const int difference = qMax(qAbs(c.red() - background.red()),
                qMax(qAbs(c.green() - background.green()), qAbs(c.blue() - background.blue())));
            if (difference < least)
                continue;
            if (extents[x].first < 0)
                extents[x].first = y;
            extents[x].second = y;
        }
    }
    return extents;
}
} // namespace

void Test_live_plot::wide_pens_draw_the_same_picture_with_fewer_vertices()
{
    QCustomPlot plot;
    plot.resize(1200, 500);
    QStatusBar status;
    Live_plot live(&plot, &status, 64 * Plot_settings::mebibyte);
    live.setup_plot();
    // The rows' pens as the window makes them; a wide one is what costs.
    Unit_graphs graphs = live.add_unit_graphs();
    while (graphs.current->pen().widthF() < 2.0)
        graphs = live.add_unit_graphs();
    live.start_unit_trace(graphs, "Line-4", 7, false);
    const QList<Summary_graph *> traces {
        graphs.current, graphs.ext_temp, graphs.head_temp, graphs.adc_temp};
    // 60 s at 10 kHz: a current that swings with a little noise, steps, and then ripples by a few
    // pixels; temperatures that drift and jitter.
    constexpr int points = 600'000;
    const double t0 = live.start_time();
    for (int trace = 0; trace < traces.size(); ++trace) {
        QVector<QCPGraphData> data(points);
        for (int i = 0; i < points; ++i) {
            const double t = i * 1e-4;
            data[i] = QCPGraphData(t0 + t,
                trace == 0 ? 100 * std::sin(t / 7) + (t > 30 ? 150 : 0) + (i % 89) * 0.004
                        + (t > 45 ? (i % 89) * 0.1 : 0)
                           : 20 + 15 * trace + 5 * std::sin(t / (3 + trace)) + (i % 13) * 0.002);
        }
        traces[trace]->append(data);
    }
    plot.xAxis->setRange(t0, t0 + 60);

    auto draw = [&](bool thinning) {
        for (Summary_graph *trace : traces)
            trace->set_vertex_thinning(thinning);
        return plot.toPixmap(1200, 500).toImage().convertToFormat(QImage::Format_RGB32);
    };
    auto show_only = [&](Summary_graph *shown) {
        for (Summary_graph *trace : traces)
            trace->setVisible(!shown || trace == shown);
    };
    const QColor background = Qt::white;

    auto largest_difference = [](QRgb a, QRgb b) {
        return qMax(
            qAbs(qRed(a) - qRed(b)), qMax(qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b))));
    };

    // Every trace alone and drawn solid, so that dashes do not hide its course: the same columns
    // get ink, and no column's ink reaches more than a pixel further or less far (the line's
    // edge moves by at most the tolerance, which only shifts antialiased edge pixels).
    QVector<bool> dashed_ink(1200 * 500, false);
    for (Summary_graph *trace : traces) {
        show_only(trace);
        const QPen pen = trace->pen();
        QPen solid = pen;
        solid.setStyle(Qt::SolidLine);
        trace->setPen(solid);
        const QImage thin = draw(true);
        const QImage full = draw(false);
        trace->setPen(pen);
        const auto thin_extents = ink_extents(thin, background, 1);
        const auto full_extents = ink_extents(full, background, 1);
        int inked = 0;
        for (int x = 0; x < thin.width(); ++x) {
            QCOMPARE(thin_extents[x].first < 0, full_extents[x].first < 0);
            inked += full_extents[x].first < 0 ? 0 : 1;
            QVERIFY2(qAbs(thin_extents[x].first - full_extents[x].first) <= 1
                    && qAbs(thin_extents[x].second - full_extents[x].second) <= 1,
                qPrintable(
                    QStringLiteral("column %1 of the trace drawn %2").arg(x).arg(pen.style())));
        }
        QVERIFY(inked > 1000);
        if (pen.style() == Qt::SolidLine)
            continue;
        for (int y = 0; y < full.height(); ++y)
            for (int x = 0; x < full.width(); ++x)
                if (full.pixel(x, y) != background.rgb() || thin.pixel(x, y) != background.rgb())
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                            if (full.valid(x + dx, y + dy))
                                dashed_ink[(y + dy) * 1200 + x + dx] = true;
    }

    // All four traces with their own pens: a pixel that changes by more than half lies on a
    // dashed trace, where the dashes now fall elsewhere along the line.
    show_only(nullptr);
    const QImage thin_all = draw(true);
    const QImage full_all = draw(false);
    int changed = 0;
    for (int y = 0; y < full_all.height(); ++y)
        for (int x = 0; x < full_all.width(); ++x)
            if (largest_difference(thin_all.pixel(x, y), full_all.pixel(x, y)) > 128) {
                ++changed;
                QVERIFY2(dashed_ink[y * 1200 + x],
                    qPrintable(QStringLiteral("pixel %1, %2").arg(x).arg(y)));
            }
    QVERIFY(changed > 0); // the vertices were thinned: the dashes moved
}

void Test_live_plot::memory_budget_drops_the_oldest_and_says_so_once_data()
{
    QTest::addColumn<quint32>("acq_type");
    QTest::addColumn<int>("traces");
    // clang-format off
    QTest::newRow("current and three temperatures") << quint32(7) << 4;
    QTest::newRow("current only") << quint32(0) << 1;
    // clang-format on
}

void Test_live_plot::memory_budget_drops_the_oldest_and_says_so_once()
{
    QFETCH(quint32, acq_type);
    QFETCH(int, traces);
    QCustomPlot plot;
    QStatusBar status;
    constexpr int budget_points = 4000;
    Live_plot live(&plot, &status, budget_points * qint64(sizeof(QCPGraphData)));
    live.setup_plot();
    Unit_graphs graphs = live.add_unit_graphs();
    live.start_unit_trace(graphs, "Line-4", acq_type, false);
    const QList<Summary_graph *> shown = QList<Summary_graph *> {graphs.current, graphs.head_temp,
        graphs.ext_temp, graphs.adc_temp}
                                             .mid(0, traces);
    int sent = 0;
    // Long enough for the traces to go round their storage more than once.
    for (int round = 0; round < 700; ++round) {
        QVector<double> time, current;
        for (int i = 0; i < 123; ++i, ++sent) {
            time.append(sent * 0.01);
            current.append(sent);
        }
        Sample_batch b = batch(time, current);
        b.acq_type = acq_type;
        if (acq_type == 7)
            b.head_temp = b.ext_temp = b.adc_temp = current;
        live.append_batch(graphs, b);
        int total = 0;
        for (Summary_graph *graph : shown) {
            total += graph->dataCount();
            // Every kept point in order and the newest there: the trace is the newest stretch of
            // what was sent, without a hole.
            auto data = graph->data();
            QCOMPARE((data->constEnd() - 1)->value, double(sent - 1));
            for (auto it = data->constBegin() + 1; it != data->constEnd(); ++it) {
                QCOMPARE(it->value, (it - 1)->value + 1);
                QCOMPARE(it->key, it->value * 0.01 + b.time_base);
            }
        }
        QVERIFY2(total <= budget_points, qPrintable(QString::number(total)));
        if (sent > 2 * budget_points)
            QVERIFY(total >= budget_points / 2);
        if (round == 40) {
            QVERIFY(status.currentMessage().contains(QString::number(budget_points / traces)));
            status.clearMessage();
        }
    }
    // Said once: not again while the trace runs on past the budget.
    QCOMPARE(status.currentMessage(), QString());
    // Round and round without ever moving the trace.
    for (Summary_graph *graph : shown) {
        QVERIFY(graph->storage_wraps() >= 2);
        QCOMPARE(graph->storage_moves(), 0);
    }
}

void Test_live_plot::memory_budget_setting_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<qint64>("bytes");
    const qint64 fallback = Plot_settings::default_memory_budget_bytes();
    // clang-format off
    QTest::newRow("not stored") << QVariant() << fallback;
    QTest::newRow("stored") << QVariant("512") << 512 * Plot_settings::mebibyte;
    QTest::newRow("not a number") << QVariant("many") << fallback;
    QTest::newRow("negative") << QVariant(-3) << fallback;
    QTest::newRow("below the least") << QVariant(1) << Plot_settings::least_memory_budget_bytes;
    QTest::newRow("beyond any machine") << QVariant("9223372036854775807") << fallback;
    // clang-format on
}

void Test_live_plot::memory_budget_setting()
{
    QFETCH(QVariant, stored);
    QFETCH(qint64, bytes);
    QSettings settings(QStringLiteral("Halvorn"), QStringLiteral("KORVEX Viewer"));
    if (stored.isValid())
        settings.setValue(QStringLiteral("plotMemoryBudgetMB"), stored);
    else
        settings.remove(QStringLiteral("plotMemoryBudgetMB"));
    settings.sync();
    QCOMPARE(Plot_settings::memory_budget_bytes(), bytes);
    settings.remove(QStringLiteral("plotMemoryBudgetMB"));
    // A quarter of the machine's memory: more than the least, less than all of it.
    QVERIFY(
        Plot_settings::default_memory_budget_bytes() > Plot_settings::least_memory_budget_bytes);
}

void Test_live_plot::lone_unit_is_drawn_at_its_sample_times_and_the_view_follows()
{
    QCustomPlot plot;
    QStatusBar status;
    Live_plot live(&plot, &status, 64 * Plot_settings::mebibyte);
    live.setup_plot();
    Unit_graphs graphs = live.add_unit_graphs();
    live.start_unit_trace(graphs, "Line-4", 7, false);
    const double origin = live.start_time();
    QVERIFY(qAbs(origin - QDateTime::currentSecsSinceEpoch()) <= 1);
    QCOMPARE(plot.xAxis->range(), QCPRange(origin, origin + 60));
    // The unit's own clock of the samples decides, not the time origin.
    const double base = origin + 0.25;
    live.append_batch(graphs, batch({0.5, 1.0, 27.5}, {1, 2, 3}, base));
    QCOMPARE(graphs.current->data()->constBegin()->key, base + 0.5);
    QCOMPARE(plot.xAxis->range(), QCPRange(origin, origin + 60)); // newest key origin + 27.75
    live.append_batch(graphs, batch({62.5}, {4}, base));
    // The newest sample sits 10 s left of the right edge; the view keeps its width.
    QCOMPARE(plot.xAxis->range().upper, base + 62.5 + 10);
    QCOMPARE(plot.xAxis->range().size(), 60.0);
}

void Test_live_plot::redraws_follow_the_time_axis_not_the_batches_data()
{
    QTest::addColumn<double>("view_s");
    QTest::addColumn<int>("expected_delay_ms");
    // Over about 900 pixel columns: a minute puts some 65 ms in a column (0: between the
    // bounds); ten seconds would redraw sooner than the shortest wait, an hour later than the
    // longest.
    // clang-format off
    QTest::newRow("a minute")    << 60.0   << 0;
    QTest::newRow("ten seconds") << 10.0   << Live_plot::replot_interval_ms;
    QTest::newRow("an hour")     << 3600.0 << Live_plot::longest_replot_interval_ms;
    // clang-format on
}

void Test_live_plot::redraws_follow_the_time_axis_not_the_batches()
{
    QFETCH(double, view_s);
    QFETCH(int, expected_delay_ms);
    QCustomPlot plot;
    QStatusBar status;
    Live_plot live(&plot, &status, 64 * Plot_settings::mebibyte);
    live.setup_plot();
    Unit_graphs graphs = live.add_unit_graphs();
    live.start_unit_trace(graphs, "Line-4", 7, false);
    plot.resize(1000, 400);
    plot.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plot, Event_wait::ms));
    plot.replot();
    const double base = live.start_time();
    plot.xAxis->setRange(base, base + view_s);
    // The axis rect is a little narrower than the plot: its own width decides.
    const double columns = plot.axisRect()->width();
    QCOMPARE(live.replot_delay_ms(),
        int(qBound(double(Live_plot::replot_interval_ms), view_s * 1000.0 / columns,
            double(Live_plot::longest_replot_interval_ms))));
    if (expected_delay_ms == 0)
        QVERIFY(live.replot_delay_ms() > Live_plot::replot_interval_ms
            && live.replot_delay_ms() < Live_plot::longest_replot_interval_ms);
    else
        QCOMPARE(live.replot_delay_ms(), expected_delay_ms);

    // Batches at every turn of the event loop: one redraw per wait at most, whatever their
    // number, and the last batch is drawn.
    int replots = 0;
    int drawn = 0; // points of the current trace at the last redraw
    connect(&plot, &QCustomPlot::afterReplot, [&] {
        ++replots;
        drawn = graphs.current->data()->size();
    });
    QElapsedTimer clock;
    clock.start();
    int batches = 0;
    double t = 0.0;
    while (clock.elapsed() < 3 * Live_plot::longest_replot_interval_ms) {
        live.append_batch(graphs, batch({t, t + 0.01}, {1, 2}, base));
        t += 0.02;
        ++batches;
        QCoreApplication::processEvents();
    }
    const qint64 elapsed = clock.elapsed();
    QVERIFY(batches > replots);
    QVERIFY2(replots <= elapsed / live.replot_delay_ms() + 1,
        qPrintable(QStringLiteral("%1 redraws in %2 ms").arg(replots).arg(elapsed)));
    QTRY_COMPARE_WITH_TIMEOUT(drawn, 2 * batches, Event_wait::ms);
}

void Test_live_plot::a_clock_set_back_is_followed_by_the_view()
{
    QCustomPlot plot;
    QStatusBar status;
    Live_plot live(&plot, &status, 64 * Plot_settings::mebibyte);
    live.setup_plot();
    Unit_graphs graphs = live.add_unit_graphs();
    live.start_unit_trace(graphs, "Line-4", 0, false);
    const double origin = live.start_time();
    live.append_batch(graphs, batch({1.0, 2.0, 80.0}, {1, 2, 3}, origin));
    // The link was lost and the unit found again after the wall clock went back one hour: the
    // acquisition goes on, dated on the new clock.
    live.resume_unit_trace(graphs, "Line-4", 0);
    const double set_back = origin - 3600;
    live.append_batch(graphs, batch({90.0, 91.0}, {4, 5}, set_back));
    const double newest = set_back + 91.0;
    QVERIFY2(plot.xAxis->range().contains(newest),
        qPrintable(QStringLiteral("%1 .. %2, newest %3")
                       .arg(plot.xAxis->range().lower, 0, 'f', 1)
                       .arg(plot.xAxis->range().upper, 0, 'f', 1)
                       .arg(newest, 0, 'f', 1)));
    QCOMPARE(plot.xAxis->range().size(), 60.0);
    QVERIFY(live.start_time() <= set_back + 90.0);
    // The trace holds keys in order: the picture from before the clock went back is gone.
    QCOMPARE(graphs.current->data()->size(), 2);
    QCOMPARE(graphs.current->data()->constBegin()->key, set_back + 90.0);
}

void Test_live_plot::missing_samples_break_the_line_data()
{
    // Two batches of samples at a steady reading; between them, one second without samples.
    QTest::addColumn<QVector<double>>("first");
    QTest::addColumn<QVector<double>>("second");
    QTest::addColumn<bool>("broken");
    QVector<double> early;
    QVector<double> late;
    QVector<double> early_with_gap;
    for (int i = 1; i <= 50; ++i) {
        early.append(i / 100.0);
        late.append(1.5 + i / 100.0);
        early_with_gap.append(i <= 25 ? i / 100.0 : 1.0 + i / 100.0);
    }
    QVector<double> right_after;
    for (int i = 51; i <= 100; ++i)
        right_after.append(i / 100.0);
    // clang-format off
    QTest::newRow("samples follow each other")  << early << right_after << false;
    QTest::newRow("link down between batches")  << early << late        << true;
    QTest::newRow("counter gap within a batch") << early_with_gap << QVector<double>() << true;
    // clang-format on
}

void Test_live_plot::missing_samples_break_the_line()
{
    QFETCH(QVector<double>, first);
    QFETCH(QVector<double>, second);
    QFETCH(bool, broken);
    QCustomPlot plot;
    plot.resize(800, 400);
    plot.setNotAntialiasedElements(QCP::aeAll);
    QStatusBar status;
    Live_plot live(&plot, &status, 64 * Plot_settings::mebibyte);
    live.setup_plot();
    plot.legend->setVisible(false);
    plot.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plot, Event_wait::ms));
    Unit_graphs graphs = live.add_unit_graphs();
    live.start_unit_trace(graphs, "Line-4", 0, false);
    const double base = live.start_time();
    live.append_batch(graphs, batch(first, QVector<double>(first.size(), 100.0), base));
    if (!second.isEmpty())
        live.append_batch(graphs, batch(second, QVector<double>(second.size(), 100.0), base));
    plot.xAxis->setRange(base, base + 2.1);
    plot.replot();
    const double last = second.isEmpty() ? first.last() : second.last();
    QCOMPARE(graphs.current->data()->size(), first.size() + second.size());

    // Where no sample was taken, half-way through the gap (or the same place without one), the
    // column holds no point of the trace's colour.
    const QImage image = plot.toPixmap(800, 400).toImage();
    const QColor pen = graphs.current->pen().color();
    auto drawn_at = [&](double key) {
        const int x = qRound(plot.xAxis->coordToPixel(key));
        const int y = qRound(plot.yAxis->coordToPixel(100.0));
        for (int dy = -4; dy <= 4; ++dy)
            if (QColor(image.pixel(x, y + dy)) == pen)
                return true;
        return false;
    };
    QVERIFY(drawn_at(base + 0.1));
    QVERIFY(drawn_at(base + last - 0.1));
    QCOMPARE(drawn_at(base + (second.isEmpty() ? 0.75 : 1.0)), !broken);
}

void Test_live_plot::taken_over_trace_goes_on_for_the_same_acquisition_data()
{
    QTest::addColumn<double>("base_found");
    QTest::addColumn<bool>("goes_on");
    // The first trace: counter origin T, samples from T + 1 to T + 20.
    // clang-format off
    QTest::newRow("same origin") << 0.0 << true;
    QTest::newRow("same, told a tick late") << 0.09 << true;
    QTest::newRow("same, told early") << -0.3 << true;
    QTest::newRow("another acquisition, started after the last point") << 25.0 << false;
    QTest::newRow("another acquisition, started near the end") << 15.0 << false;
    // clang-format on
}

void Test_live_plot::taken_over_trace_goes_on_for_the_same_acquisition()
{
    QFETCH(double, base_found);
    QFETCH(bool, goes_on);
    constexpr double T = 1.7e9;
    QCustomPlot plot;
    QStatusBar status;
    Live_plot live(&plot, &status, 1'000'000);
    live.setup_plot();
    Unit_graphs graphs = live.add_unit_graphs();
    live.start_unit_trace(graphs, "Line-4", 0, false);
    live.append_batch(graphs, batch({1.0, 10.0, 20.0}, {1, 2, 3}, T));
    live.take_over_unit_trace(graphs, "Line-4", 0, false);
    QCOMPARE(graphs.current->dataCount(), 3);
    QVERIFY(graphs.current->visible());
    live.append_batch(graphs, batch({40.0, 41.0}, {4, 5}, T + base_found));
    QCOMPARE(graphs.current->dataCount(), goes_on ? 5 : 2);
    QCOMPARE((graphs.current->data()->constEnd() - 1)->key, T + base_found + 41.0);
}

void Test_live_plot::units_started_together_share_one_time_base()
{
    constexpr double T = 1.7e9;
    QCustomPlot plot;
    QStatusBar status;
    Live_plot live(&plot, &status, 1'000'000);
    live.setup_plot();
    Unit_graphs graphs = live.add_unit_graphs();
    live.start_unit_trace(graphs, "Line-4", 0, false);
    graphs.shared_base = T + 0.4;
    // Filed against the unit's own base before the shared one was known.
    live.append_batch(graphs, batch({0.01, 0.02}, {1, 2}, T));
    QCOMPARE(graphs.current->data()->constBegin()->key, T + 0.41);
    QCOMPARE((graphs.current->data()->constEnd() - 1)->key, T + 0.42);
    // A new start draws on the unit's own base again.
    live.start_unit_trace(graphs, "Line-4", 0, false);
    live.append_batch(graphs, batch({0.01}, {1}, T));
    QCOMPARE(graphs.current->data()->constBegin()->key, T + 0.01);
}

void Test_live_plot::batch_of_any_length_data()
{
    QTest::addColumn<int>("length");
    // clang-format off
    QTest::newRow("empty") << 0;
    QTest::newRow("one sample") << 1;
    QTest::newRow("five samples") << 5;
    QTest::newRow("a tick's worth") << 8000;
    // clang-format on
}

void Test_live_plot::batch_of_any_length()
{
    QFETCH(int, length);
    QCustomPlot plot;
    QStatusBar status;
    Live_plot live(&plot, &status, 64 * Plot_settings::mebibyte);
    live.setup_plot();
    Unit_graphs graphs = live.add_unit_graphs();
    live.start_unit_trace(graphs, "Line-4", 0, false);
    QVector<double> time, current;
    for (int i = 0; i < length; ++i) {
        time.append(i * 1e-5);
        current.append(i);
    }
    live.append_batch(graphs, batch(time, current));
    QCOMPARE(graphs.current->dataCount(), length);
    QCOMPARE(graphs.head_temp->dataCount(), 0);
    if (length > 0)
        QCOMPARE((graphs.current->data()->constEnd() - 1)->value, double(length - 1));
}

void Test_live_plot::no_legend_box_and_no_epoch_before_the_first_trace()
{
    QCustomPlot plot;
    QStatusBar status;
    Live_plot live(&plot, &status, 1'000'000);
    live.setup_plot();
    Unit_graphs graphs = live.add_unit_graphs();
    plot.replot();
    QVERIFY(!plot.legend->visible());
    // The axis shows the time of day from now on.
    QVERIFY(qAbs(plot.xAxis->range().lower - QDateTime::currentSecsSinceEpoch()) <= 1);
    QCOMPARE(plot.xAxis->range().size(), 60.0);
    live.start_unit_trace(graphs, "Line-4", 0, false);
    plot.replot();
    QVERIFY(plot.legend->visible());
    live.remove_unit_graphs(graphs);
    QVERIFY(!plot.legend->visible());
}

void Test_live_plot::readings_outside_the_current_axis_data()
{
    QTest::addColumn<QVector<double>>("readings");
    QTest::addColumn<bool>("follow");
    QTest::addColumn<QString>("said");
    QTest::addColumn<QCPRange>("view");
    const QCPRange initial(-350, 350);
    // clang-format off
    QTest::newRow("inside") << QVector<double> {-300, 10, 349} << false << QString() << initial;
    QTest::newRow("above") << QVector<double> {10, 512.5, 20} << false << "Line-4 512.5 A" << initial;
    QTest::newRow("below") << QVector<double> {-351, 10} << false << "Line-4 -351 A" << initial;
    QTest::newRow("above, the view follows")
        << QVector<double> {10, 512.5, 20} << true << QString() << QCPRange(-350, 513.5);
    QTest::newRow("both, the view follows")
        << QVector<double> {-700, 512.5} << true << QString() << QCPRange(-701, 513.5);
    // clang-format on
}

void Test_live_plot::readings_outside_the_current_axis()
{
    QFETCH(QVector<double>, readings);
    QFETCH(bool, follow);
    QFETCH(QString, said);
    QFETCH(QCPRange, view);
    QCustomPlot plot;
    QStatusBar status;
    Live_plot live(&plot, &status, 1'000'000);
    live.setup_plot();
    live.set_follow_current(follow);
    Unit_graphs graphs = live.add_unit_graphs();
    live.start_unit_trace(graphs, "Line-4", 0, false);
    QVector<double> time;
    for (int i = 0; i < readings.size(); ++i)
        time.append(i * 0.1);
    live.append_batch(graphs, batch(time, readings));
    QCOMPARE(plot.yAxis->range(), view);
    if (said.isEmpty())
        QCOMPARE(live.out_of_view_text(), QString());
    else
        QVERIFY2(live.out_of_view_text().contains(said), qPrintable(live.out_of_view_text()));
    // Once the operator brings them into view the plot no longer says so.
    plot.yAxis->setRange(-1000, 1000);
    QCOMPARE(live.out_of_view_text(), QString());
    // Readings that the newest batch brings back inside end the notice too.
    plot.yAxis->setRange(-350, 350);
    live.append_batch(graphs, batch({5.0}, {1.0}));
    QCOMPARE(live.out_of_view_text(), QString());
}

QTEST_MAIN(Test_live_plot)
#include "test_live_plot.moc"
