// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/sample_batch.h"
#include "tests/plot/live_plot_fixture.h"
#include "tests/plot/plot_events.h"

#include "tests/support/event_waits.h"
#include <QPainter>
#include <QScreen>
#include <QtTest>

using namespace Plot_events;

namespace {

// Drives a live plot with simulated mouse input and checks the outcome: which axes zoom or move,
// where their ranges stop, what gets selected, and what the context menu offers and does. Every
// test builds its own Live_plot_fixture, so no state passes from one test to the next. Tests that
// click first call show(), because pixel positions only exist once the plot is laid out, then send
// events and read the result back from the axes, graphs, legend or menu. Methods ending in _data
// fill the rows for the test of the same name, which then runs once per row.
constexpr double T = Live_plot_fixture::origin;

enum class Selected { none, x_axis, y_axis, y2_axis };

// Selected::none falls through to the default and gives a null pointer, which select_by_click()
// takes as "nothing to click".
QCPAxis *axis_of(const Live_plot_fixture &f, Selected selected)
{
    switch (selected) {
    case Selected::x_axis:
        return f.plot->xAxis;
    case Selected::y_axis:
        return f.plot->yAxis;
    case Selected::y2_axis:
        return f.plot->yAxis2;
    default:
        return nullptr;
    }
}

// Selects an axis as the operator does: a click on its tick labels.
bool select_by_click(Live_plot_fixture &f, Selected selected)
{
    QCPAxis *axis = axis_of(f, selected);
    // No axis counts as success, so a "nothing selected" row passes the same QVERIFY as the others
    // while the plot stays unclicked.
    if (!axis)
        return true;
    const QPoint labels = f.point_on(axis, QCPAxis::spTickLabels);
    // A null point is (0, 0). Clicking there would hit the corner of the widget, so it is reported
    // as a failure instead.
    if (labels.isNull())
        return false;
    click(f.plot, labels);
    // Both parts must be selected and no others: a click that picks only the tick labels, or the
    // axis title as well, is a failure.
    return axis->selectedParts() == (QCPAxis::spAxis | QCPAxis::spTickLabels);
}

// Holds copies of the three ranges, so a snapshot taken before an event keeps its values while the
// axes move on.
struct Ranges
{
    QCPRange x, y, y2;
};

Ranges ranges(const Live_plot_fixture &f)
{
    return {f.plot->xAxis->range(), f.plot->yAxis->range(), f.plot->yAxis2->range()};
}

// Compares without tolerance on purpose: an axis that is left alone keeps the very same doubles,
// so the slightest drift shows up as a change.
bool same(const QCPRange &a, const QCPRange &b)
{
    return a.lower == b.lower && a.upper == b.upper;
}

// A row whose current trace runs along value across the first minute, selected or not.
Live_plot_fixture::Row started_row(Live_plot_fixture &f, const QString &name, double value)
{
    const Live_plot_fixture::Row row = f.add_row();
    // The bound is inclusive, giving 61 points from T to T + 60. A click at T + 30 therefore lands
    // on a real data point.
    for (int i = 0; i <= 60; ++i) {
        row.current->addData(T + i, value);
        // Climbs from 20 to 30 over the minute (20 + 60 / 6.0 = 30). The divisor must stay a
        // double, or the slope would turn into steps.
        row.ext->addData(T + i, 20 + i / 6.0);
        row.head->addData(T + i, 30);
    }
    f.start_trace(row, name, 6);
    return row;
}

} // namespace

// addColumn() and QFETCH pass values by meta type, so both types need declaring before the first
// _data method. The macro specialises a Qt template and has to stand outside the anonymous
// namespace.
Q_DECLARE_METATYPE(Selected)
Q_DECLARE_METATYPE(QCPRange)

class Test_plot_interaction : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds the tests through the meta object: a private slot is run as a test, and its
    // _data partner is matched purely by name. Renaming one without the other cuts the test off
    // from its rows.
    void wheel_zooms_only_the_chosen_axis_data();
    void wheel_zooms_only_the_chosen_axis();
    void drag_moves_only_the_chosen_axis_data();
    void drag_moves_only_the_chosen_axis();
    void time_axis_starts_at_the_time_origin_data();
    void time_axis_starts_at_the_time_origin();
    void dragging_before_the_time_origin_stops_there();
    void current_axis_limits_data();
    void current_axis_limits();
    void wheel_never_zooms_the_current_below_a_tenth_of_an_ampere();
    void dragging_the_current_stops_at_the_limit();
    void selecting_a_graph_selects_its_legend_item();
    void selecting_a_legend_item_leaves_the_graph_alone();
    void context_menu_entries_data();
    void context_menu_entries();
    void legend_moves_where_the_menu_says();
    void points_and_line_twice_restore_the_line();
    void autoscale_data();
    void autoscale();
    void current_axis_follows_when_the_menu_says();
    void screenshot_of_the_context_menu();

private:
    void close_popups();
};

void Test_plot_interaction::close_popups()
{
    while (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
}

void Test_plot_interaction::wheel_zooms_only_the_chosen_axis_data()
{
    QTest::addColumn<Selected>("selected");
    QTest::addColumn<bool>("x_zooms");
    QTest::addColumn<bool>("y_zooms");
    QTest::addColumn<bool>("y2_zooms");
    // clang-format off
    QTest::newRow("nothing selected: the current") << Selected::none << false << true << false;
    QTest::newRow("time axis") << Selected::x_axis << true << false << false;
    QTest::newRow("current axis") << Selected::y_axis << false << true << false;
    QTest::newRow("temperature axis") << Selected::y2_axis << false << false << true;
    // clang-format on
}

void Test_plot_interaction::wheel_zooms_only_the_chosen_axis()
{
    QFETCH(Selected, selected);
    QFETCH(bool, x_zooms);
    QFETCH(bool, y_zooms);
    QFETCH(bool, y2_zooms);
    Live_plot_fixture f;
    f.start_view();
    QVERIFY(f.show());
    QVERIFY(select_by_click(f, selected));
    const Ranges before = ranges(f);
    wheel(f.plot, f.centre(), 1);
    const Ranges after = ranges(f);
    QCOMPARE(after.x.size() < before.x.size(), x_zooms);
    QCOMPARE(same(after.x, before.x), !x_zooms);
    QCOMPARE(after.y.size() < before.y.size(), y_zooms);
    QCOMPARE(same(after.y, before.y), !y_zooms);
    QCOMPARE(after.y2.size() < before.y2.size(), y2_zooms);
    QCOMPARE(same(after.y2, before.y2), !y2_zooms);
}

void Test_plot_interaction::drag_moves_only_the_chosen_axis_data()
{
    QTest::addColumn<Selected>("selected");
    QTest::addColumn<bool>("x_moves");
    QTest::addColumn<bool>("y_moves");
    QTest::addColumn<bool>("y2_moves");
    // clang-format off
    QTest::newRow("nothing selected: time and current") << Selected::none << true << true << false;
    QTest::newRow("time axis") << Selected::x_axis << true << false << false;
    QTest::newRow("current axis") << Selected::y_axis << false << true << false;
    QTest::newRow("temperature axis") << Selected::y2_axis << false << false << true;
    // clang-format on
}

void Test_plot_interaction::drag_moves_only_the_chosen_axis()
{
    QFETCH(Selected, selected);
    QFETCH(bool, x_moves);
    QFETCH(bool, y_moves);
    QFETCH(bool, y2_moves);
    Live_plot_fixture f;
    f.start_view();
    QVERIFY(f.show());
    QVERIFY(select_by_click(f, selected));
    const Ranges before = ranges(f);
    // Up and to the left: later times come into view, nothing reaches before the origin.
    drag(f.plot, f.centre(), f.centre() + QPoint(-120, -80));
    const Ranges after = ranges(f);
    QCOMPARE(after.x.lower > before.x.lower, x_moves);
    QCOMPARE(same(after.x, before.x), !x_moves);
    QCOMPARE(after.y.lower < before.y.lower, y_moves);
    QCOMPARE(same(after.y, before.y), !y_moves);
    QCOMPARE(after.y2.lower < before.y2.lower, y2_moves);
    QCOMPARE(same(after.y2, before.y2), !y2_moves);
}

void Test_plot_interaction::time_axis_starts_at_the_time_origin_data()
{
    QTest::addColumn<QCPRange>("wanted");
    QTest::addColumn<QCPRange>("shown");
    // clang-format off
    QTest::newRow("after the origin") << QCPRange(T + 5, T + 65) << QCPRange(T + 5, T + 65);
    QTest::newRow("cut, 50 s left") << QCPRange(T - 10, T + 50) << QCPRange(T, T + 50);
    QTest::newRow("cut, exactly 20 s left") << QCPRange(T - 10, T + 20) << QCPRange(T, T + 20);
    QTest::newRow("cut, 15 s left: 19 s wide") << QCPRange(T - 10, T + 15) << QCPRange(T, T + 19);
    QTest::newRow("wholly before") << QCPRange(T - 100, T - 50) << QCPRange(T, T + 20);
    QTest::newRow("ending at the origin") << QCPRange(T - 60, T) << QCPRange(T, T + 20);
    // clang-format on
}

void Test_plot_interaction::time_axis_starts_at_the_time_origin()
{
    QFETCH(QCPRange, wanted);
    QFETCH(QCPRange, shown);
    Live_plot_fixture f;
    f.start_view();
    f.plot->xAxis->setRange(wanted);
    QCOMPARE(f.plot->xAxis->range().lower, shown.lower);
    QCOMPARE(f.plot->xAxis->range().upper, shown.upper);
}

void Test_plot_interaction::dragging_before_the_time_origin_stops_there()
{
    Live_plot_fixture f;
    f.start_view();
    QVERIFY(f.show());
    QVERIFY(select_by_click(f, Selected::x_axis));
    // Rightwards by a quarter of the view: 15 s of 60 would lie before the origin, 45 s remain.
    const int quarter = f.plot->axisRect()->width() / 4;
    drag(f.plot, f.centre(), f.centre() + QPoint(quarter, 0));
    QCOMPARE(f.plot->xAxis->range().lower, T);
    QVERIFY(f.plot->xAxis->range().upper < T + 50);
    QVERIFY(f.plot->xAxis->range().upper > T + 40);
    // Then three quarters of the view further in one move: fewer than 20 s would remain.
    drag(f.plot, f.centre() - QPoint(quarter, 0), f.centre() + QPoint(2 * quarter, 0), 1);
    QCOMPARE(f.plot->xAxis->range().lower, T);
    QCOMPARE(f.plot->xAxis->range().upper, T + 19);
}

void Test_plot_interaction::current_axis_limits_data()
{
    QTest::addColumn<QCPRange>("wanted");
    QTest::addColumn<QCPRange>("shown");
    // Each case follows an accepted -10 .. 10.
    // clang-format off
    QTest::newRow("inside") << QCPRange(-5, 7) << QCPRange(-5, 7);
    QTest::newRow("exactly 0.1 A") << QCPRange(1, 1.1) << QCPRange(1, 1.1);
    QTest::newRow("too narrow") << QCPRange(1, 1.05) << QCPRange(-10, 10);
    QTest::newRow("beyond both limits") << QCPRange(-2000, 3000) << QCPRange(-1250, 1250);
    // Past one limit the range stops there and keeps its width.
    QTest::newRow("beyond the upper") << QCPRange(1000, 1300) << QCPRange(950, 1250);
    QTest::newRow("beyond the lower") << QCPRange(-1400, -1200) << QCPRange(-1250, -1050);
    QTest::newRow("narrow beyond the upper") << QCPRange(1249.95, 1300) << QCPRange(1199.95, 1250);
    QTest::newRow("wholly beyond the upper") << QCPRange(1300, 1400) << QCPRange(1150, 1250);
    // clang-format on
}

void Test_plot_interaction::current_axis_limits()
{
    QFETCH(QCPRange, wanted);
    QFETCH(QCPRange, shown);
    Live_plot_fixture f;
    f.plot->yAxis->setRange(-10, 10);
    f.plot->yAxis->setRange(wanted);
    QCOMPARE(f.plot->yAxis->range().lower, shown.lower);
    QCOMPARE(f.plot->yAxis->range().upper, shown.upper);
}

void Test_plot_interaction::wheel_never_zooms_the_current_below_a_tenth_of_an_ampere()
{
    Live_plot_fixture f;
    f.start_view();
    QVERIFY(f.show());
    double narrowest = f.plot->yAxis->range().size();
    for (int i = 0; i < 60; ++i) {
        wheel(f.plot, f.centre(), 1);
        narrowest = qMin(narrowest, f.plot->yAxis->range().size());
    }
    QVERIFY2(narrowest >= 0.1, qPrintable(QString::number(narrowest)));
    QVERIFY(narrowest < 0.2);
}

void Test_plot_interaction::dragging_the_current_stops_at_the_limit()
{
    Live_plot_fixture f;
    f.start_view();
    QVERIFY(f.show());
    QVERIFY(select_by_click(f, Selected::y_axis));
    f.plot->yAxis->setRange(1000, 1200);
    f.plot->replot();
    // Downwards by half the rect: the view would rise by 100 A, in the many small steps of a
    // real drag; it stops at the limit as wide as it was.
    drag(f.plot, f.centre(), f.centre() + QPoint(0, f.plot->axisRect()->height() / 2));
    QCOMPARE(f.plot->yAxis->range().upper, 1250.0);
    QCOMPARE(f.plot->yAxis->range().size(), 200.0);
}

void Test_plot_interaction::selecting_a_graph_selects_its_legend_item()
{
    Live_plot_fixture f;
    f.start_view();
    const auto row = started_row(f, "Line-4", 100);
    started_row(f, "Line-5", -100);
    QVERIFY(f.show());
    click(f.plot, f.pixel(row.current, T + 30, 100));
    QCOMPARE(f.plot->selectedGraphs(), QList<QCPGraph *>({row.current}));
    QVERIFY(f.plot->legend->itemWithPlottable(row.current)->selected());
    QCOMPARE(f.plot->legend->selectedItems().size(), 1);
}

void Test_plot_interaction::selecting_a_legend_item_leaves_the_graph_alone()
{
    Live_plot_fixture f;
    f.start_view();
    const auto row = started_row(f, "Line-4", 100);
    QVERIFY(f.show());
    QCPAbstractLegendItem *item = f.plot->legend->itemWithPlottable(row.head);
    click(f.plot, item->rect().center());
    QVERIFY(item->selected());
    QVERIFY(f.plot->selectedGraphs().isEmpty());
}

void Test_plot_interaction::context_menu_entries_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QStringList>("entries");
    // Entries that are listed but cannot be chosen, each with the hint it shows.
    QTest::addColumn<QStringList>("greyed");
    const QStringList moves = {"Move to top left", "Move to top center", "Move to top right",
        "Move to bottom right", "Move to bottom left"};
    // Every entry is listed whatever is selected, so that it can be found.
    const QStringList graph_menu
        = {"Points/Line", "Save to File", "-", "Autoscale Current", "Autoscale Temperature",
            "Autoscale Time", "Current Axis Follows Readings", "-", "Save Image..."};
    const QStringList saves = graph_menu + QStringList {"Save Data..."};
    const QStringList trace_actions = {"Points/Line", "Save to File"};
    // clang-format off
    QTest::newRow("nothing selected") << "none" << saves << trace_actions;
    QTest::newRow("no graph shown") << "empty" << graph_menu << trace_actions;
    QTest::newRow("graph selected") << "graph" << saves << QStringList {};
    QTest::newRow("current axis") << "y" << saves << trace_actions;
    QTest::newRow("temperature axis") << "y2" << saves << trace_actions;
    QTest::newRow("time axis") << "x" << saves << trace_actions;
    QTest::newRow("graph and both value axes") << "graph y y2" << saves << QStringList {};
    QTest::newRow("legend") << "legend" << moves << QStringList {};
    QTest::newRow("legend with a graph selected") << "legend graph" << saves << QStringList {};
    // clang-format on
}

void Test_plot_interaction::context_menu_entries()
{
    QFETCH(QString, state);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, greyed);
    const QStringList parts = state.split(' ');
    Live_plot_fixture f;
    f.start_view();
    Live_plot_fixture::Row row = f.add_row();
    if (!parts.contains("empty"))
        row = started_row(f, "Line-4", 100);
    QVERIFY(f.show());
    if (parts.contains("graph"))
        click(f.plot, f.pixel(row.current, T + 30, 100));
    // Ctrl adds to the selection.
    if (parts.contains("y"))
        click(f.plot, f.point_on(f.plot->yAxis, QCPAxis::spTickLabels), Qt::ControlModifier);
    if (parts.contains("y2"))
        click(f.plot, f.point_on(f.plot->yAxis2, QCPAxis::spTickLabels), Qt::ControlModifier);
    if (parts.contains("x"))
        click(f.plot, f.point_on(f.plot->xAxis, QCPAxis::spTickLabels), Qt::ControlModifier);

    const QPoint at = parts.contains("legend") ? f.plot->legend->outerRect().center()
                                               : f.centre() + QPoint(0, 60);
    QMenu *menu = right_click(f.plot, at);
    QVERIFY(menu);
    QCOMPARE(Plot_events::entries(menu), entries);
    for (const QAction *action : menu->actions()) {
        if (action->isSeparator())
            continue;
        const bool grey = greyed.contains(action->text());
        QCOMPARE(action->isEnabled(), !grey);
        if (grey) {
            QVERIFY(menu->toolTipsVisible());
            QCOMPARE(action->toolTip(), QString("Click a trace first to select it"));
        }
    }
    QVERIFY(menu->testAttribute(Qt::WA_DeleteOnClose));
    QPointer<QMenu> closed = menu;
    menu->close();
    QTRY_VERIFY_WITH_TIMEOUT(!closed, Event_wait::ms);
}

void Test_plot_interaction::legend_moves_where_the_menu_says()
{
    Live_plot_fixture f;
    f.start_view();
    started_row(f, "Line-4", 100);
    QVERIFY(f.show());
    QCPLayoutInset *inset = f.plot->axisRect()->insetLayout();
    QCOMPARE(inset->insetAlignment(0), Qt::AlignTop | Qt::AlignRight);
    QMenu *menu = right_click(f.plot, f.plot->legend->outerRect().center());
    QVERIFY(menu);
    entry(menu, "Move to bottom left")->trigger();
    menu->close();
    QCOMPARE(inset->insetAlignment(0), Qt::AlignBottom | Qt::AlignLeft);
    menu = right_click(f.plot, f.plot->legend->outerRect().center());
    QVERIFY(menu);
    entry(menu, "Move to top center")->trigger();
    menu->close();
    QCOMPARE(inset->insetAlignment(0), Qt::AlignTop | Qt::AlignHCenter);

    // An action whose data is no number changes nothing.
    QAction stray("stray");
    stray.setData("left");
    connect(&stray, &QAction::triggered, f.interaction, &Plot_interaction::moveLegend);
    stray.trigger();
    QCOMPARE(inset->insetAlignment(0), Qt::AlignTop | Qt::AlignHCenter);
}

void Test_plot_interaction::points_and_line_twice_restore_the_line()
{
    Live_plot_fixture f;
    f.start_view();
    const auto row = started_row(f, "Line-4", 100);
    const auto other = started_row(f, "Line-5", -100);
    QVERIFY(f.show());
    click(f.plot, f.pixel(row.current, T + 30, 100));
    click(f.plot, f.pixel(other.current, T + 30, -100), Qt::ControlModifier);
    QCOMPARE(f.plot->selectedGraphs().size(), 2);

    for (int turn = 0; turn < 2; ++turn) {
        QMenu *menu = right_click(f.plot, f.centre());
        QVERIFY(menu);
        entry(menu, "Points/Line")->trigger();
        menu->close();
        const bool points = turn == 0;
        QCOMPARE(row.current->lineStyle(), points ? QCPGraph::lsNone : QCPGraph::lsLine);
        QCOMPARE(row.current->scatterStyle().shape(),
            points ? QCPScatterStyle::ssCross : QCPScatterStyle::ssNone);
        QCOMPARE(row.current->scatterStyle().size(), 6.0);
        // Only the first selected graph changes.
        QCOMPARE(other.current->lineStyle(), QCPGraph::lsLine);
        QCOMPARE(other.current->scatterStyle().shape(), QCPScatterStyle::ssNone);
    }
}

void Test_plot_interaction::autoscale_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("with_data");
    QTest::addColumn<QString>("axis");
    QTest::addColumn<QCPRange>("expected");
    QTest::addColumn<bool>("axis_clicked");
    for (const bool clicked : {true, false}) {
        const char *how = clicked ? "" : ", no axis clicked";
        QTest::addRow("current%s", how)
            << "Autoscale Current" << true << "y" << QCPRange(-6, 8) << clicked;
        QTest::addRow("current without data%s", how)
            << "Autoscale Current" << false << "y" << QCPRange(-351, 351) << clicked;
        QTest::addRow("temperature%s", how)
            << "Autoscale Temperature" << true << "y2" << QCPRange(19, 41) << clicked;
        // Hidden graphs count too; the time fit is cut at the origin.
        QTest::addRow("time%s", how)
            << "Autoscale Time" << true << "x" << QCPRange(T, T + 90) << clicked;
    }
}

void Test_plot_interaction::autoscale()
{
    QFETCH(QString, action);
    QFETCH(bool, with_data);
    QFETCH(QString, axis);
    QFETCH(QCPRange, expected);
    QFETCH(bool, axis_clicked);
    Live_plot_fixture f;
    f.start_view();
    const auto row = f.add_row();
    const auto hidden = f.add_row();
    if (with_data) {
        row.current->addData(T - 30, -5);
        row.current->addData(T + 10, 7);
        row.ext->addData(T + 10, 20);
        row.ext->addData(T + 20, 40);
        hidden.current->addData(T + 90, 0);
    }
    f.start_trace(row, "Line-4", 2);
    QVERIFY(f.show());
    QCPAxis *chosen = axis == "x" ? f.plot->xAxis : axis == "y" ? f.plot->yAxis : f.plot->yAxis2;
    if (axis_clicked)
        QVERIFY(select_by_click(f,
            axis == "x"       ? Selected::x_axis
                : axis == "y" ? Selected::y_axis
                              : Selected::y2_axis));
    QMenu *menu = right_click(f.plot, f.centre());
    QVERIFY(menu);
    entry(menu, action)->trigger();
    menu->close();
    QCOMPARE(chosen->range().lower, expected.lower);
    QCOMPARE(chosen->range().upper, expected.upper);
}

void Test_plot_interaction::current_axis_follows_when_the_menu_says()
{
    Live_plot_fixture f;
    f.start_view();
    Unit_graphs graphs = f.live_plot.add_unit_graphs();
    f.live_plot.start_unit_trace(graphs, "Line-4", 0, false);
    QVERIFY(f.show());
    auto append = [&](double time, double reading) {
        Sample_batch batch;
        batch.frequency = 10.0;
        batch.counter = {quint64(std::llround(time * 10))};
        batch.time = {T + time};
        batch.seconds = {time};
        batch.current = {reading};
        batch.status = {0};
        f.live_plot.append_batch(graphs, batch);
    };
    append(0, 900);
    QCOMPARE(f.plot->yAxis->range(), QCPRange(-350, 350));
    QVERIFY(f.live_plot.out_of_view_text().contains("900 A"));

    QMenu *menu = right_click(f.plot, f.centre());
    QVERIFY(menu);
    QAction *follow = entry(menu, "Current Axis Follows Readings");
    QVERIFY(follow && follow->isCheckable() && !follow->isChecked());
    follow->trigger();
    menu->close();
    QVERIFY(f.live_plot.follows_current());
    append(0.1, 1000);
    QCOMPARE(f.plot->yAxis->range(), QCPRange(-350, 1001));
    QCOMPARE(f.live_plot.out_of_view_text(), QString());
    // The axis limit still holds; what lies beyond it is reported.
    append(0.2, 2000);
    QCOMPARE(f.plot->yAxis->range().upper, 1250.0);
    QVERIFY(f.live_plot.out_of_view_text().contains("2000 A"));

    menu = right_click(f.plot, f.centre());
    QVERIFY(menu);
    follow = entry(menu, "Current Axis Follows Readings");
    QVERIFY(follow->isChecked());
    follow->trigger();
    menu->close();
    QVERIFY(!f.live_plot.follows_current());
}

void Test_plot_interaction::screenshot_of_the_context_menu()
{
    Live_plot_fixture f;
    f.start_view();
    const auto row = started_row(f, "Line-4", 100);
    started_row(f, "Line-5", -120);
    QVERIFY(f.show());
    click(f.plot, f.pixel(row.current, T + 30, 100));
    QMenu *menu = right_click(f.plot, f.centre() + QPoint(40, 40));
    QVERIFY(menu);
    QVERIFY(QTest::qWaitForWindowExposed(menu, Event_wait::ms));
    QTest::qWait(100);
    // Other tests' windows share the virtual screen, so the picture is put together from the
    // window and the menu themselves rather than grabbed from the screen.
    const QPixmap window_picture = f.window.grab();
    const QPixmap menu_picture = menu->grab();
    const QPoint menu_at = f.window.mapFromGlobal(menu->mapToGlobal(QPoint(0, 0)));
    const QRect area
        = QRect(QPoint(0, 0), window_picture.size()).united(QRect(menu_at, menu_picture.size()));
    QPixmap shot(area.size());
    shot.fill(Qt::white);
    QPainter painter(&shot);
    painter.drawPixmap(-area.topLeft(), window_picture);
    painter.drawPixmap(menu_at - area.topLeft(), menu_picture);
    painter.end();
    const QString dir = QStringLiteral(KORVEX_BINARY_DIR "/screenshots");
    QVERIFY(QDir().mkpath(dir));
    QVERIFY(shot.save(dir + "/plot_context_menu.png"));
    menu->close();
}

QTEST_MAIN(Test_plot_interaction)
#include "test_plot_interaction.moc"
