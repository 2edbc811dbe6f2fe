// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/recording_traces.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// Builds small recordings in memory, turns them into plot traces and compares points, notes, value
// range, names and line styles with expected results. Each recording starts from recording_of,
// which gives it a fixed description and a single channel; the tests then change what they are
// about. Traces come back through traces_of, and points_of and same make their points comparable
// with a table row. The points and names tests run once for each row that the slot with the same
// name plus _data sets up before them.
constexpr double gap = std::numeric_limits<double>::quiet_NaN();
constexpr double huge = std::numeric_limits<double>::infinity();

using Points = QVector<QPointF>;

// The two vectors may differ in length. The path matters too: its base name, unit-7, is what the
// row without a unit name expects in the trace name.
Recording recording_of(const QVector<double> &time, const QVector<double> &current)
{
    Recording recording;
    recording.path = QStringLiteral("/data/unit-7.h5");
    recording.unit_name = QStringLiteral("Line-4");
    recording.start_time_text = QStringLiteral("2023-11-14T22:13:20Z");
    // 1700000000 seconds is 2023-11-14 22:13:20 UTC, the same instant as the text above, so both
    // forms of the start time agree.
    recording.start_time = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    recording.time = time;
    recording.channels = {{QStringLiteral("current"), current}};
    return recording;
}

Points points_of(const Recording_trace &trace)
{
    Points points;
    for (const QCPGraphData &point : trace.points)
        points << QPointF(point.key, point.value);
    return points;
}

// NaN equals NaN here: a value the plot leaves as a gap.
bool same(const Points &a, const Points &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        // NaN compares unequal to itself, so a pair of gaps needs the second test. Times get no
        // such allowance: a NaN time never matches.
        const bool y_same = a[i].y() == b[i].y() || (std::isnan(a[i].y()) && std::isnan(b[i].y()));
        if (a[i].x() != b[i].x() || !y_same)
            return false;
    }
    return true;
}

} // namespace

// How a recording's samples become plot points, whatever program wrote the file.
class Test_recording_traces : public QObject
{
    Q_OBJECT

private slots:
    void points_data();
    void points();
    void names_data();
    void names();
    void channels_become_named_traces();
};

void Test_recording_traces::points_data()
{
    QTest::addColumn<QVector<double>>("time");
    QTest::addColumn<QVector<double>>("current");
    QTest::addColumn<int>("bound");
    QTest::addColumn<Points>("expected");
    QTest::addColumn<int>("notes");

    // clang-format off
    QTest::newRow("in order")
        << QVector<double> {1, 2, 3} << QVector<double> {0.5, 0.25, 1} << 100 << Points {{1, 0.5}, {2, 0.25}, {3, 1}}
        << 0;
    // The plot's container must be in key order; equal times keep the file's order.
    QTest::newRow("out of order")
        << QVector<double> {3, 1, 2, 1} << QVector<double> {30, 10, 20, 11} << 100
        << Points {{1, 10}, {1, 11}, {2, 20}, {3, 30}} << 0;
    QTest::newRow("times without a value")
        << QVector<double> {1, gap, 3, huge, -huge} << QVector<double> {1, 2, 3, 4, 5} << 100 << Points {{1, 1}, {3, 3}}
        << 1;
    QTest::newRow("values out of range become gaps")
        << QVector<double> {1, 2, 3} << QVector<double> {huge, gap, -huge} << 100
        << Points {{1, gap}, {2, gap}, {3, gap}} << 0;
    QTest::newRow("more values than times")
        << QVector<double> {1, 2} << QVector<double> {5, 6, 7} << 100 << Points {{1, 5}, {2, 6}} << 0;
    QTest::newRow("bound keeps the newest")
        << QVector<double> {1, 2, 3, 4, 5} << QVector<double> {1, 2, 3, 4, 5} << 2 << Points {{4, 4}, {5, 5}} << 1;
    // clang-format on
}

void Test_recording_traces::points()
{
    QFETCH(QVector<double>, time);
    QFETCH(QVector<double>, current);
    QFETCH(int, bound);
    QFETCH(Points, expected);
    QFETCH(int, notes);
    const Opened_recording opened = Recording_traces::traces_of(recording_of(time, current), bound);
    QVERIFY(opened.error.isEmpty());
    QCOMPARE(opened.traces.size(), 1);
    QVERIFY2(same(points_of(opened.traces[0]), expected),
        qPrintable(QString::number(opened.traces[0].points.size())));
    QCOMPARE(opened.notes.size(), notes);
    // The value range, for the axis the view is fitted to, leaves gaps out.
    double low = huge;
    double high = -huge;
    for (const QPointF &point : expected) {
        if (!std::isnan(point.y())) {
            low = qMin(low, point.y());
            high = qMax(high, point.y());
        }
    }
    if (low <= high) {
        QCOMPARE(opened.traces[0].values.lower, low);
        QCOMPARE(opened.traces[0].values.upper, high);
    } else {
        QVERIFY(std::isnan(opened.traces[0].values.lower));
    }
}

void Test_recording_traces::names_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("name");

    // clang-format off
    QTest::newRow("unit and start") << "Line-4" << "2023-11-14T22:13:20Z" << "Line-4 2023-11-14 22:13:20";
    QTest::newRow("start with offset") << "Line-4" << "2023-11-15T08:00:00+01:00" << "Line-4 2023-11-15 07:00:00";
    QTest::newRow("no unit") << "" << "2023-11-14T22:13:20Z" << "unit-7 2023-11-14 22:13:20";
    QTest::newRow("start no date") << "Line-4" << "yesterday" << "Line-4 yesterday";
    // Without a start time the first sample's time stands in.
    QTest::newRow("no start") << "Line-4" << "" << "Line-4 2023-11-14 22:13:21";
    // clang-format on
}

void Test_recording_traces::names()
{
    QFETCH(QString, unit);
    QFETCH(QString, start);
    QFETCH(QString, name);
    Recording recording = recording_of({1700000001.5}, {1});
    recording.unit_name = unit;
    recording.start_time_text = start;
    recording.start_time = QDateTime::fromString(start, Qt::ISODateWithMs);
    QCOMPARE(Recording_traces::trace_name(recording), name);
}

void Test_recording_traces::channels_become_named_traces()
{
    Recording recording = recording_of({1, 2}, {0.5, 0.5});
    recording.channels.append({"adc_temperature", {40, 41}});
    recording.channels.append({"head_temperature", {30}});
    const Opened_recording opened = Recording_traces::traces_of(recording, 100);
    QCOMPARE(opened.traces.size(), 3);
    const QString base = "Line-4 2023-11-14 22:13:20";
    QCOMPARE(opened.traces[0].name, base);
    QCOMPARE(opened.traces[0].temperature, false);
    QCOMPARE(opened.traces[0].style, Qt::SolidLine);
    QCOMPARE(opened.traces[1].name, base + " ADC T");
    QCOMPARE(opened.traces[1].temperature, true);
    QCOMPARE(opened.traces[1].style, Qt::DashDotDotLine);
    QCOMPARE(opened.traces[2].name, base + " Head.T");
    QCOMPARE(opened.traces[2].style, Qt::DashDotLine);
    QCOMPARE(opened.traces[2].points.size(), 1);
}

QTEST_GUILESS_MAIN(Test_recording_traces)
#include "test_recording_traces.moc"
