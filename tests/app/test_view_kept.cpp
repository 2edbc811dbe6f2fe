// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/button_face.h"
#include "app/main_window.h"
#include "plot/live_plot.h"
#include "plot/measure_panel.h"
#include "plot/plot_interaction.h"
#include "tests/app/window_fixture.h"
#include "tests/support/event_waits.h"

#include <QAction>
#include <QSettings>
#include <QSplitter>
#include <QtTest>
#include <qcustomplot.h>

// The view the operator left is there again at the next start; the row buttons stay legible
// under a dark palette.
class Test_view_kept : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void hidden_trace_and_view_stay_across_a_restart();
    void row_button_faces_follow_the_palette_data();
    void row_button_faces_follow_the_palette();
};

namespace {
QCPGraph *trace(QCustomPlot *plot, const QString &name)
{
    QCPGraph *graph = plot->addGraph();
    graph->setName(name);
    graph->setData({1.0, 2.0}, {1.0, 2.0});
    plot->replot();
    return graph;
}

QAction *action(MainWindow &window, const QString &text)
{
    for (QAction *a : window.findChildren<QAction *>())
        if (a->text() == text)
            return a;
    return nullptr;
}
} // namespace

void Test_view_kept::initTestCase()
{
    window_driver::switch_off_update_checks();
    window_driver::forget_remembered_rows();
    // A first start: no view kept from a run before.
    QSettings settings(QStringLiteral("Halvorn"), QStringLiteral("KORVEX Viewer"));
    settings.remove(QStringLiteral("view"));
    settings.remove(QStringLiteral("traceColours"));
}

void Test_view_kept::hidden_trace_and_view_stay_across_a_restart()
{
    constexpr auto legend_place = Qt::AlignBottom | Qt::AlignLeft;
    QList<int> splitter_sizes;
    QSize window_size;
    {
        Window_fixture window;
        QVERIFY(window.exposed());
        auto *plot = window.findChild<QCustomPlot *>("customPlot");
        QCPGraph *k7 = trace(plot, "K7");
        QCPGraph *k8 = trace(plot, "K8");
        const QRect entry = plot->legend->itemWithPlottable(k7)->rect();
        QTest::mouseClick(plot, Qt::LeftButton, Qt::NoModifier,
            QPoint(entry.left() + plot->legend->iconSize().width() / 2, entry.center().y()));
        QTRY_VERIFY_WITH_TIMEOUT(!k7->visible(), Event_wait::ms);
        QVERIFY(k8->visible());
        plot->axisRect()->insetLayout()->setInsetAlignment(0, legend_place);
        window.findChild<Plot_interaction *>()->set_follow_current(true);
        action(window, "Time Cursors")->trigger();
        action(window, "Range Statistics")->trigger();
        window.resize(1300, 900);
        auto *splitter = window.findChild<QSplitter *>("splitter");
        splitter->setSizes({500, 250});
        splitter_sizes = splitter->sizes();
        window_size = window.size();
        window.close();
    }
    Window_fixture window;
    QVERIFY(window.exposed());
    auto *plot = window.findChild<QCustomPlot *>("customPlot");
    QCPGraph *k7 = trace(plot, "K7");
    QCPGraph *k8 = trace(plot, "K8");
    QVERIFY(!k7->visible());
    QVERIFY(k8->visible());
    QCOMPARE(plot->axisRect()->insetLayout()->insetAlignment(0), Qt::Alignment(legend_place));
    QVERIFY(window.findChild<Live_plot *>()->follows_current());
    QVERIFY(action(window, "Time Cursors")->isChecked());
    QVERIFY(action(window, "Range Statistics")->isChecked());
    QVERIFY(window.findChild<Measure_panel *>()->isVisible());
    QCOMPARE(window.size(), window_size);
    // The splitter shares out its room again as the window lays itself out: a pixel of rounding.
    const QList<int> sizes = window.findChild<QSplitter *>("splitter")->sizes();
    QCOMPARE(sizes.size(), splitter_sizes.size());
    for (int i = 0; i < sizes.size(); ++i)
        QVERIFY2(qAbs(sizes[i] - splitter_sizes[i]) <= 2,
            qPrintable(QString("%1 vs %2").arg(sizes[i]).arg(splitter_sizes[i])));
}

void Test_view_kept::row_button_faces_follow_the_palette_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light palette") << false;
    QTest::newRow("dark palette") << true;
}

void Test_view_kept::row_button_faces_follow_the_palette()
{
    QFETCH(bool, dark);
    QWidget window;
    QPalette palette = window.palette();
    if (dark) {
        palette.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
        palette.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
        palette.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    }
    window.setPalette(palette);
    auto *button = new QPushButton(&window);
    set_button_face(button, "Acquire", Qt::black);
    QCOMPARE(button->palette().color(QPalette::ButtonText), palette.color(QPalette::ButtonText));
    set_button_face(button, "STOP ACQ", Qt::blue);
    const QColor blue = button->palette().color(QPalette::ButtonText);
    if (!dark) {
        QCOMPARE(blue, QColor(Qt::blue));
        return;
    }
    // Legible on the dark face: much lighter than it, and still blue.
    QVERIFY(blue.lightness() - palette.color(QPalette::Button).lightness() > 100);
    QVERIFY(blue.blue() > blue.red() && blue.blue() > blue.green());
    set_button_face(button, "Error", Qt::red);
    const QColor red = button->palette().color(QPalette::ButtonText);
    QVERIFY(red.lightness() - palette.color(QPalette::Button).lightness() > 100);
    QVERIFY(red.red() > red.blue() && red.red() > red.green());
}

QTEST_MAIN(Test_view_kept)
#include "test_view_kept.moc"
