// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/summary_graph.h"

#include <QtTest>
#include <qcustomplot.h>

#include <cmath>
#include <limits>

// The statistics of a range, taken from the sums kept beside the min/max summary, against a plain
// pass over the same readings.
//
// The plain pass adds the readings one after the other; the summary adds them in blocks and joins
// the blocks. Both orders have the error bound of recursive summation, gamma_n * sum |x|, with
// gamma_n = n u / (1 - n u) and u the unit roundoff: the two results may differ by twice that and
// not more. The mean is held to that, the standard deviation and the RMS to the same bound in
// units of the largest reading (their deviations are taken from means that carry it). Count,
// extremes and their times must be exact.
class Test_range_statistics : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { delete plot; }
    void matches_a_plain_pass_data();
    void matches_a_plain_pass();
    void follows_appends_and_drops();
    void adopted_points_with_their_summary();

private:
    QCustomPlot *plot = nullptr;
    Summary_graph *graph = nullptr;
};

namespace {
// More than two blocks of the coarsest level, so that every level is read.
constexpr int point_count = 700'000;
constexpr int gap_at = 300'007; // the first sample after an outage of the unit
constexpr int break_at = 450'001; // a break in the line (not a number)
constexpr double sample_period = 1e-5;

double key_of(int i)
{
    return 1.7e9 + double(i) * sample_period + (i >= gap_at ? 2.5 : 0.0);
}

double value_of(int i)
{
    if (i == break_at)
        return std::numeric_limits<double>::quiet_NaN();
    // Extremes held twice: the first is the one whose time counts.
    if (i == 123'456 || i == 600'000)
        return 249.0;
    if (i == 200'000 || i == 200'001)
        return 251.0;
    // A large reading with small ripple, as a current transformer gives: the standard deviation
    // is ten million times smaller than the mean.
    quint32 noise = quint32(i) * 2654435761u;
    noise ^= noise >> 13;
    return 250.0 + 1e-5 * std::sin(double(i) * 0.013) + 2e-6 * (double(noise % 1000) / 1000.0);
}

struct Plain_pass
{
    qint64 count = 0;
    double mean = 0.0, rms = 0.0, std_dev = 0.0, min = 0.0, max = 0.0;
    double min_key = 0.0, max_key = 0.0, largest_magnitude = 0.0;
};

Plain_pass plain_pass(const QCPGraphDataContainer &data, int first, int last)
{
    Plain_pass pass;
    double sum = 0.0, squares = 0.0;
    for (int i = first; i < last; ++i) {
        const QCPGraphData &point = *(data.constBegin() + i);
        if (std::isnan(point.value))
            continue;
        if (pass.count == 0 || point.value < pass.min) {
            pass.min = point.value;
            pass.min_key = point.key;
        }
        if (pass.count == 0 || point.value > pass.max) {
            pass.max = point.value;
            pass.max_key = point.key;
        }
        ++pass.count;
        sum += point.value;
        squares += point.value * point.value;
        pass.largest_magnitude = qMax(pass.largest_magnitude, std::abs(point.value));
    }
    if (pass.count == 0)
        return pass;
    pass.mean = sum / double(pass.count);
    double deviations = 0.0;
    for (int i = first; i < last; ++i) {
        const double value = (data.constBegin() + i)->value;
        if (!std::isnan(value))
            deviations += (value - pass.mean) * (value - pass.mean);
    }
    pass.std_dev = std::sqrt(deviations / double(pass.count));
    pass.rms = std::sqrt(squares / double(pass.count));
    return pass;
}

double key_of_point(const Summary_graph &graph, int index)
{
    return (graph.data()->constBegin() + index)->key;
}

void append_in_batches(Summary_graph &graph, int first, int last)
{
    QVector<double> keys, values;
    for (int i = first; i < last;) {
        const int batch = qMin(9973, last - i);
        keys.resize(batch);
        values.resize(batch);
        for (int k = 0; k < batch; ++k, ++i) {
            keys[k] = key_of(i);
            values[k] = value_of(i);
        }
        graph.append(keys.constData(), values.constData(), batch);
    }
}

double gamma(qint64 n)
{
    const double u = std::numeric_limits<double>::epsilon() / 2.0;
    return double(n + 2) * u / (1.0 - double(n + 2) * u);
}

void compare_with_plain_pass(const Summary_graph &graph, int first, int last)
{
    const Plain_pass expected = plain_pass(*graph.data(), first, last);
    const Range_statistics got = first < last
        ? graph.statistics(key_of_point(graph, first), key_of_point(graph, last - 1))
        : Range_statistics {};
    QCOMPARE(got.count, expected.count);
    if (expected.count == 0)
        return;
    const double bound = 2.0 * gamma(expected.count) * expected.largest_magnitude;
    QVERIFY2(std::abs(got.mean - expected.mean) <= bound,
        qPrintable(QStringLiteral("mean %1 vs %2")
                       .arg(got.mean, 0, 'g', 17)
                       .arg(expected.mean, 0, 'g', 17)));
    QVERIFY2(std::abs(got.std_dev - expected.std_dev) <= bound,
        qPrintable(QStringLiteral("std dev %1 vs %2")
                       .arg(got.std_dev, 0, 'g', 17)
                       .arg(expected.std_dev, 0, 'g', 17)));
    QVERIFY2(std::abs(got.rms - expected.rms) <= bound,
        qPrintable(
            QStringLiteral("rms %1 vs %2").arg(got.rms, 0, 'g', 17).arg(expected.rms, 0, 'g', 17)));
    QCOMPARE(got.min, expected.min);
    QCOMPARE(got.max, expected.max);
    QCOMPARE(got.min_key, expected.min_key);
    QCOMPARE(got.max_key, expected.max_key);
    QCOMPARE(got.peak_to_peak(), expected.max - expected.min);
}
} // namespace

void Test_range_statistics::initTestCase()
{
    plot = new QCustomPlot;
    plot->resize(1200, 500);
    graph = new Summary_graph(plot->xAxis, plot->yAxis);
    append_in_batches(*graph, 0, point_count);
    QCOMPARE(graph->data()->size(), point_count);
}

void Test_range_statistics::matches_a_plain_pass_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last"); // one past
    constexpr int b = Summary_graph::block_size;
    // clang-format off
    QTest::newRow("whole trace")                      << 0 << point_count;
    QTest::newRow("whole finest blocks")              << 3 * b << 40 * b;
    QTest::newRow("whole coarsest blocks")            << 0 << 2 * b * 4096;
    QTest::newRow("parts of blocks at both ends")     << 101 << point_count - 37;
    QTest::newRow("inside one block")                 << 5 * b + 3 << 5 * b + 60;
    QTest::newRow("one sample")                       << 77'777 << 77'778;
    QTest::newRow("one sample at a block's start")    << 64 * b << 64 * b + 1;
    QTest::newRow("empty")                            << 1000 << 1000;
    QTest::newRow("across the gap")                   << gap_at - 5000 << gap_at + 7001;
    QTest::newRow("across the break in the line")     << break_at - 999 << break_at + 3;
    QTest::newRow("the break alone")                  << break_at << break_at + 1;
    QTest::newRow("both held minima")                 << 100'000 << 650'000;
    QTest::newRow("second minimum only")              << 123'457 << 650'000;
    QTest::newRow("held maximum at a range's start")  << 200'001 << 400'000;
    QTest::newRow("newest partial block")             << point_count - 100 << point_count;
    // clang-format on
}

void Test_range_statistics::matches_a_plain_pass()
{
    QFETCH(int, first);
    QFETCH(int, last);
    compare_with_plain_pass(*graph, first, last);
}

void Test_range_statistics::follows_appends_and_drops()
{
    auto *made = new Summary_graph(plot->xAxis, plot->yAxis);
    Summary_graph &trace = *made;
    append_in_batches(trace, 0, 300'000);
    compare_with_plain_pass(trace, 10, 299'990);
    QVERIFY(trace.drop_oldest(70'001) > 0);
    compare_with_plain_pass(trace, 0, trace.data()->size());
    compare_with_plain_pass(trace, 333, trace.data()->size() - 333);
    append_in_batches(trace, 300'000, 520'000);
    compare_with_plain_pass(trace, 0, trace.data()->size());
    compare_with_plain_pass(trace, 4097, trace.data()->size() - 1);
    // Between two samples, and wholly before the first: nothing.
    QCOMPARE(trace.statistics(key_of(400'000) + 3e-6, key_of(400'001) - 3e-6).count, qint64(0));
    QCOMPARE(trace.statistics(0.0, 1.0).count, qint64(0));
    QCOMPARE(trace.statistics(key_of(400'001), key_of(400'000)).count, qint64(0));
    trace.clear_points();
    QCOMPARE(trace.statistics(0.0, 1e300).count, qint64(0));
    plot->removeGraph(made);
}

// An opened recording hands its points over with a summary of min/max blocks made elsewhere; the
// sums are made when a range is first asked for.
void Test_range_statistics::adopted_points_with_their_summary()
{
    constexpr int count = 300'000;
    QVector<QCPGraphData> points(count);
    QVector<Summary_graph::Block> finest;
    for (int i = 0; i < count; ++i) {
        points[i] = QCPGraphData(key_of(i), value_of(i));
        if (i % Summary_graph::block_size == 0)
            finest.append({std::numeric_limits<double>::infinity(),
                -std::numeric_limits<double>::infinity(), 0.0});
        Summary_graph::Block &block = finest.last();
        block.min = std::isnan(points[i].value) ? block.min : qMin(block.min, points[i].value);
        block.max = std::isnan(points[i].value) ? block.max : qMax(block.max, points[i].value);
        block.last_key = points[i].key;
    }
    auto *adopting = new Summary_graph(plot->xAxis, plot->yAxis);
    adopting->adopt(points, finest);
    compare_with_plain_pass(*adopting, 0, count);
    compare_with_plain_pass(*adopting, 77, count - 99);
    compare_with_plain_pass(*adopting, 123'000, 123'999);
    plot->removeGraph(adopting);
}

QTEST_MAIN(Test_range_statistics)
#include "test_range_statistics.moc"
