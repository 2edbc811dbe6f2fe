// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/measure_panel.h"
#include "plot/measure_tools.h"
#include "plot/summary_graph.h"
#include "plot/time_cursors.h"
#include "tests/plot/save_dialog_answerer.h"
#include "tests/support/event_waits.h"

#include <QAction>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <qcustomplot.h>

#include <cmath>

// The time cursors and the readout beside the plot, in a real window: what they show against
// the samples fed in.
class Test_measure : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void key_shows_the_cursors_beside_the_plot();
    void readout_gives_the_nearest_samples_data();
    void readout_gives_the_nearest_samples();
    void dragging_a_cursor_moves_it_and_not_the_view();
    void arrow_keys_move_the_cursor_used_last();
    void statistics_follow_the_cursors_and_the_view();
    void statistics_copy_and_save_as_csv();

private:
    QWidget *window = nullptr;
    QCustomPlot *plot = nullptr;
    Measure_tools *tools = nullptr;
    QList<Summary_graph *> traces;
};

namespace {
constexpr double t0 = 1'700'000'000.0;
// A binary fraction: a key halfway between two samples is exactly halfway.
constexpr double period = 1.0 / 128.0;
constexpr int samples = 5001;

double value_of(int trace, int i)
{
    return trace == 0 ? 100.0 + double(i) * 0.5 : 20.0 + std::sin(double(i) * 0.01);
}

int column_of(const QTableWidget *table, const QString &title)
{
    for (int c = 0; c < table->columnCount(); ++c)
        if (table->horizontalHeaderItem(c)->text() == title)
            return c;
    return -1;
}

QString cell(const QTableWidget *table, int row, const QString &column)
{
    const QTableWidgetItem *item = table->item(row, column_of(table, column));
    return item ? item->text() : QString();
}

QString shown(double value)
{
    return QLocale::c().toString(value, 'g', 10);
}

void send_mouse(QWidget *widget, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at.toPoint()),
        type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}
} // namespace

void Test_measure::init()
{
    window = new QWidget;
    window->resize(1400, 600);
    auto *layout = new QHBoxLayout(window);
    plot = new QCustomPlot(window);
    layout->addWidget(plot);
    plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom | QCP::iSelectPlottables);
    plot->legend->setVisible(true);
    traces.clear();
    for (int t = 0; t < 2; ++t) {
        auto *graph = new Summary_graph(plot->xAxis, plot->yAxis);
        graph->setName(t == 0 ? QStringLiteral("K1") : QStringLiteral("K1 Head.T"));
        QVector<double> keys(samples), values(samples);
        for (int i = 0; i < samples; ++i) {
            keys[i] = t0 + double(i) * period;
            values[i] = value_of(t, i);
        }
        graph->append(keys.constData(), values.constData(), samples);
        traces.append(graph);
    }
    plot->xAxis->setRange(t0, t0 + 50.0);
    plot->yAxis->setRange(0, 3000);
    tools = new Measure_tools(plot, window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window, Event_wait::ms));
    plot->replot();
}

void Test_measure::cleanup()
{
    delete window;
    window = nullptr;
}

void Test_measure::key_shows_the_cursors_beside_the_plot()
{
    QCOMPARE(tools->splitter()->indexOf(plot), 0);
    QVERIFY(!tools->panel()->isVisible());
    // The key works in the active window. Without a window manager, and with other tests'
    // windows on the same display, the server may never make it active: the program is told
    // so directly.
    QApplication::setActiveWindow(window);
    QTRY_VERIFY_WITH_TIMEOUT(window->isActiveWindow(), Event_wait::ms);
    QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
    QVERIFY(tools->cursors()->shown());
    QVERIFY(tools->cursors_action()->isChecked());
    QVERIFY(tools->panel()->isVisible());
    QCOMPARE(tools->panel()->cursor_table()->rowCount(), 2);
    // A third and two thirds of the view.
    QCOMPARE(tools->cursors()->position(Time_cursors::a), t0 + 50.0 / 3.0);
    QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
    QVERIFY(!tools->cursors()->shown());
    QVERIFY(!tools->panel()->isVisible());
}

void Test_measure::readout_gives_the_nearest_samples_data()
{
    QTest::addColumn<double>("key_a");
    QTest::addColumn<double>("key_b");
    QTest::addColumn<int>("sample_a");
    QTest::addColumn<int>("sample_b");
    const auto at = [](double sample) {
        return t0 + sample * period;
    };
    // clang-format off
    QTest::newRow("on samples")                << at(128)   << at(256)   << 128 << 256;
    QTest::newRow("just after, just before")   << at(128.4) << at(255.6) << 128 << 256;
    QTest::newRow("halfway takes the earlier") << at(2.5)   << at(4.5)   << 2 << 4;
    QTest::newRow("before the first")          << t0 - 5.0  << at(2)     << 0 << 2;
    QTest::newRow("after the last")            << at(1000)  << t0 + 1e3  << 1000 << samples - 1;
    QTest::newRow("B before A")                << at(384)   << at(130)   << 384 << 130;
    // clang-format on
}

void Test_measure::readout_gives_the_nearest_samples()
{
    QFETCH(double, key_a);
    QFETCH(double, key_b);
    QFETCH(int, sample_a);
    QFETCH(int, sample_b);
    tools->cursors_action()->trigger();
    tools->cursors()->set_position(Time_cursors::a, key_a);
    tools->cursors()->set_position(Time_cursors::b, key_b);
    const QTableWidget *table = tools->panel()->cursor_table();
    for (int t = 0; t < 2; ++t) {
        QCOMPARE(cell(table, t, "Trace"), traces[t]->name());
        QCOMPARE(cell(table, t, "A (nearest sample)"), shown(value_of(t, sample_a)));
        QCOMPARE(cell(table, t, "B (nearest sample)"), shown(value_of(t, sample_b)));
        QCOMPARE(cell(table, t, "B - A"), shown(value_of(t, sample_b) - value_of(t, sample_a)));
        // Even samples lie on whole microseconds.
        const QString time_a
            = QDateTime::fromSecsSinceEpoch(qint64(t0) + sample_a / 128).toString("hh:mm:ss")
            + QString(".%1").arg(sample_a % 128 * 15625 / 2, 6, 10, QChar('0'));
        QCOMPARE(cell(table, t, "Time A"), time_a);
    }
    const double dt = key_b - key_a;
    QCOMPARE(tools->panel()->interval_label()->text(),
        QString("\u0394t = %1 s    1/\u0394t = %2 Hz").arg(shown(dt), shown(1.0 / dt)));
}

void Test_measure::dragging_a_cursor_moves_it_and_not_the_view()
{
    tools->cursors_action()->trigger();
    const QCPRange view = plot->xAxis->range();
    const double x_a = plot->xAxis->coordToPixel(tools->cursors()->position(Time_cursors::a));
    const double y = plot->axisRect()->center().y();
    send_mouse(plot, QEvent::MouseButtonPress, {x_a + 3, y}, Qt::LeftButton);
    send_mouse(plot, QEvent::MouseMove, {x_a + 100, y}, Qt::LeftButton);
    send_mouse(plot, QEvent::MouseMove, {x_a + 200, y}, Qt::LeftButton);
    send_mouse(plot, QEvent::MouseButtonRelease, {x_a + 200, y}, Qt::NoButton);
    QCOMPARE(tools->cursors()->position(Time_cursors::a), plot->xAxis->pixelToCoord(x_a + 200));
    QCOMPARE(plot->xAxis->range(), view);
    QCOMPARE(tools->cursors()->active(), Time_cursors::a);
    // Away from both cursors the press is the plot's own again: it drags the view.
    const double x_b = plot->xAxis->coordToPixel(tools->cursors()->position(Time_cursors::b));
    QTest::mousePress(plot, Qt::LeftButton, Qt::NoModifier, QPoint(int(x_b) + 60, int(y)));
    send_mouse(plot, QEvent::MouseMove, {x_b + 160, y}, Qt::LeftButton);
    QTest::mouseRelease(plot, Qt::LeftButton, Qt::NoModifier, QPoint(int(x_b) + 160, int(y)));
    QVERIFY(plot->xAxis->range().lower < view.lower);
}

void Test_measure::arrow_keys_move_the_cursor_used_last()
{
    tools->cursors_action()->trigger();
    Time_cursors *cursors = tools->cursors();
    const double x_b = plot->xAxis->coordToPixel(cursors->position(Time_cursors::b));
    const double y = plot->axisRect()->center().y();
    send_mouse(plot, QEvent::MouseButtonPress, {x_b, y}, Qt::LeftButton);
    send_mouse(plot, QEvent::MouseButtonRelease, {x_b, y}, Qt::NoButton);
    QCOMPARE(cursors->active(), Time_cursors::b);
    const double a = cursors->position(Time_cursors::a);
    QTest::keyClick(plot, Qt::Key_Right);
    const auto pixel_of_b = [&] {
        return plot->xAxis->coordToPixel(cursors->position(Time_cursors::b));
    };
    QVERIFY(std::abs(pixel_of_b() - (std::round(x_b) + 1)) < 1e-3);
    QTest::keyClick(plot, Qt::Key_Left, Qt::ShiftModifier);
    QVERIFY(std::abs(pixel_of_b() - (std::round(x_b) - 9)) < 1e-3);
    QCOMPARE(cursors->position(Time_cursors::a), a);
    QTest::keyClick(plot, Qt::Key_Up);
    QTest::keyClick(plot, Qt::Key_Left);
    QVERIFY(cursors->position(Time_cursors::a) < a);
}

void Test_measure::statistics_follow_the_cursors_and_the_view()
{
    tools->statistics_action()->trigger();
    QVERIFY(tools->panel()->isVisible());
    const QTableWidget *table = tools->panel()->statistics_table();
    // The view holds every sample.
    QCOMPARE(cell(table, 0, "Count"), QString::number(samples));
    QCOMPARE(cell(table, 0, "Min"), shown(100.0));
    QCOMPARE(cell(table, 0, "Max"), shown(value_of(0, samples - 1)));
    plot->xAxis->setRange(t0 + 10.0, t0 + 20.0);
    plot->replot();
    // Samples 1280 to 2560, both ends included.
    QCOMPARE(cell(table, 0, "Count"), QString::number(1281));
    QCOMPARE(cell(table, 0, "Mean"), shown(value_of(0, 1920)));
    tools->cursors_action()->trigger();
    tools->cursors()->set_position(Time_cursors::b, t0 + 12.0);
    tools->cursors()->set_position(Time_cursors::a, t0 + 11.0);
    QCOMPARE(cell(table, 0, "Count"), QString::number(129));
    QCOMPARE(cell(table, 0, "Min"), shown(value_of(0, 1408)));
    QCOMPARE(cell(table, 0, "Peak-to-peak"), shown(64.0));
    // Of evenly spaced readings, n of them d apart: d * sqrt((n^2 - 1) / 12).
    QCOMPARE(cell(table, 0, "Std dev"), shown(std::sqrt((129.0 * 129.0 - 1.0) / 12.0) * 0.5));
}

void Test_measure::statistics_copy_and_save_as_csv()
{
    tools->statistics_action()->trigger();
    tools->panel()->copy_statistics();
    const QStringList lines = QApplication::clipboard()->text().split('\n');
    QCOMPARE(lines.size(), 4); // header, two traces, the empty end of the last line
    QCOMPARE(lines[0].split('\t').first(), QString("trace"));
    QCOMPARE(lines[1].split('\t').mid(0, 2), QStringList({"K1", QString::number(samples)}));
    QCOMPARE(lines[1].split('\t')[5].toDouble(), 100.0);

    QTemporaryDir folder;
    const QString path = folder.filePath("statistics.csv");
    Save_dialog_answerer answerer(path);
    tools->panel()->save_statistics();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> rows = file.readAll().split('\n');
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows[2].trimmed().split(',').first(), QByteArray("K1 Head.T"));
    QCOMPARE(rows[1].trimmed().split(',')[6].toDouble(), t0); // time of the minimum
    QVERIFY(answerer.boxes.isEmpty());
}

QTEST_MAIN(Test_measure)
#include "test_measure.moc"
