// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/plot_palette.h"
#include "plot/trace_look.h"
#include "tests/support/event_waits.h"

#include <QApplication>
#include <QSettings>
#include <QtTest>
#include <qcustomplot.h>

// How the plot looks: the desktop's palette, traces told apart by colour and hidden from the
// legend, in a real window.
class Test_plot_look : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void dark_palette_gives_a_dark_plot();
    void a_units_traces_get_different_colours_kept_by_name();
    void clicking_an_entrys_box_hides_and_shows_the_trace();

private:
    QCustomPlot *plot = nullptr;
    QPalette light;
};

namespace {
QPalette dark_palette()
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    dark.setColor(QPalette::WindowText, QColor(0xe8, 0xe8, 0xe8));
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::Text, QColor(0xe8, 0xe8, 0xe8));
    dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::ButtonText, QColor(0xe8, 0xe8, 0xe8));
    dark.setColor(QPalette::Mid, QColor(0x50, 0x50, 0x50));
    return dark;
}

QCPGraph *named_graph(QCustomPlot *plot, const QString &name)
{
    QCPGraph *graph = plot->addGraph();
    graph->setName(name);
    graph->setData({1.0, 2.0, 3.0}, {1.0, 3.0, 2.0});
    return graph;
}

// The share of the pixels of a region that are lighter than half.
double light_share(const QImage &image, const QRect &region)
{
    int light = 0;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            light += QColor(image.pixel(x, y)).lightness() > 128 ? 1 : 0;
    return double(light) / double(region.width() * region.height());
}
} // namespace

void Test_plot_look::init()
{
    light = QApplication::palette();
    // Each test starts as a first start: no trace has had a colour.
    QSettings(QStringLiteral("Halvorn"), QStringLiteral("KORVEX Viewer")).clear();
    plot = new QCustomPlot;
    plot->resize(800, 400);
    plot->legend->setVisible(true);
    plot->xAxis->setLabel("Time");
    plot->yAxis->setLabel("Current [A]");
}

void Test_plot_look::cleanup()
{
    delete plot;
    QApplication::setPalette(light);
}

void Test_plot_look::dark_palette_gives_a_dark_plot()
{
    QApplication::setPalette(dark_palette());
    new Plot_palette(plot);
    named_graph(plot, "K1");
    plot->show();
    QVERIFY(QTest::qWaitForWindowExposed(plot, Event_wait::ms));
    plot->replot();
    QImage image = plot->grab().toImage();
    const QRect inside = plot->axisRect()->rect().adjusted(20, 20, -20, -20);
    // Grid dots and a trace may fall on a few pixels; the rest is the dark background.
    QVERIFY2(light_share(image, inside) < 0.02, "the plot's inside is not dark");
    // A pixel away from the trace, whose middle segment runs through the centre.
    const QPoint background = inside.topLeft() + QPoint(2, 2);
    QVERIFY(QColor(image.pixel(background)).lightness() < 60);
    // The tick labels of the left axis are light on it.
    const QRect labels(0, inside.top(), plot->axisRect()->left() - 2, inside.height());
    QVERIFY(light_share(image, labels) > 0.005);
    // The desktop turns light again while the plot is open: the plot follows.
    QApplication::setPalette(light);
    QTRY_VERIFY_WITH_TIMEOUT(
        QColor(plot->grab().toImage().pixel(background)).lightness() > 200, Event_wait::ms);
}

void Test_plot_look::a_units_traces_get_different_colours_kept_by_name()
{
    auto *look = new Trace_look(plot);
    const QStringList names {"K1", "K1 Ext.T", "K1 Head.T", "K1 ADC T"};
    QList<QCPGraph *> graphs;
    for (const QString &name : names)
        graphs.append(named_graph(plot, name));
    plot->replot();
    QSet<QRgb> colours;
    for (QCPGraph *graph : graphs) {
        QVERIFY(Trace_look::palette().contains(graph->pen().color()));
        colours.insert(graph->pen().color().rgb());
    }
    QCOMPARE(colours.size(), names.size());
    look->set_colour("K1 Head.T", QColor(0x12, 0x34, 0x56));
    QCOMPARE(graphs[2]->pen().color(), QColor(0x12, 0x34, 0x56));
    const QColor current = graphs[0]->pen().color();

    // Another start: the same names get the same colours, whatever order they come in.
    delete plot;
    plot = new QCustomPlot;
    new Trace_look(plot);
    QCPGraph *head = named_graph(plot, "K1 Head.T");
    QCPGraph *k1 = named_graph(plot, "K1");
    plot->replot();
    QCOMPARE(head->pen().color(), QColor(0x12, 0x34, 0x56));
    QCOMPARE(k1->pen().color(), current);
}

void Test_plot_look::clicking_an_entrys_box_hides_and_shows_the_trace()
{
    auto *look = new Trace_look(plot);
    plot->setInteractions(QCP::iSelectLegend | QCP::iSelectPlottables);
    QCPGraph *k1 = named_graph(plot, "K1");
    QCPGraph *k2 = named_graph(plot, "K2");
    plot->show();
    QVERIFY(QTest::qWaitForWindowExposed(plot, Event_wait::ms));
    plot->replot();
    const QRect entry = plot->legend->itemWithPlottable(k2)->rect();
    const QPoint box(entry.left() + plot->legend->iconSize().width() / 2, entry.center().y());
    QTest::mouseClick(plot, Qt::LeftButton, Qt::NoModifier, box);
    QTRY_VERIFY_WITH_TIMEOUT(!k2->visible(), Event_wait::ms);
    QVERIFY(k1->visible());
    QVERIFY(look->hidden("K2"));
    QCOMPARE(look->hidden_traces(), QStringList {"K2"});
    // Still in the legend, to be clicked again.
    QVERIFY(plot->legend->hasItemWithPlottable(k2));
    // A click on the name selects the entry as before and hides nothing.
    QTest::mouseClick(plot, Qt::LeftButton, Qt::NoModifier,
        QPoint(plot->legend->itemWithPlottable(k1)->rect().right() - 3,
            plot->legend->itemWithPlottable(k1)->rect().center().y()));
    QVERIFY(k1->visible());
    QTest::mouseClick(plot, Qt::LeftButton, Qt::NoModifier, box);
    QTRY_VERIFY_WITH_TIMEOUT(k2->visible(), Event_wait::ms);
}

QTEST_MAIN(Test_plot_look)
#include "test_plot_look.moc"
