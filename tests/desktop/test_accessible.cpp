// SPDX-License-Identifier: GPL-3.0-or-later
// What assistive technology reads of the window: the table and the plot by name and
// description, and a monitor window named by its unit.
#include "dialogs/monitor.h"
#include "tests/app/window_fixture.h"
#include "tests/link/sim_process.h"
#include "tests/support/event_waits.h"

#include <QAccessible>
#include <QtTest>
#include <qcustomplot.h>

using namespace window_driver;

class Test_accessible : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { switch_off_update_checks(); }
    void init() { forget_remembered_rows(); }
    void table_and_plot_have_names_and_descriptions_data();
    void table_and_plot_have_names_and_descriptions();
    void monitor_title_names_the_unit();
};

void Test_accessible::table_and_plot_have_names_and_descriptions_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("name");
    // clang-format off
    QTest::newRow("table") << "tableWidget_dcct" << "Units";
    QTest::newRow("plot") << "customPlot" << "Live plot";
    // clang-format on
}

void Test_accessible::table_and_plot_have_names_and_descriptions()
{
    QFETCH(QString, widget);
    QFETCH(QString, name);
    Window_fixture window;
    QVERIFY(window.exposed());
    auto *target = window.findChild<QWidget *>(widget);
    QVERIFY(target);
    // As the accessibility bridge hands it on.
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(target);
    QVERIFY(face);
    QCOMPARE(face->text(QAccessible::Name), name);
    QVERIFY(face->text(QAccessible::Description).size() > 20);
}

void Test_accessible::monitor_title_names_the_unit()
{
    Sim_process sim;
    QVERIFY(sim.start({"--port", "0", "--first-address", "127.0.66.1"}));
    Window_fixture window;
    QCOMPARE(window.add_connected(sim, 0), 0);
    auto *monitor = window.findChildren<Monitor *>().value(0);
    QVERIFY(monitor);
    button(window, 0, Column::monitor)->click();
    QVERIFY(monitor->isVisible());
    // Never the form's placeholder; the address until the unit has told its name.
    QVERIFY2(monitor->windowTitle() != "Dialog", qPrintable(monitor->windowTitle()));
    const QString name = window.dcct_threads().at(0)->snapshot().korvex_name;
    QVERIFY2(monitor->windowTitle().contains(sim.units[0].address)
            || (!name.isEmpty() && monitor->windowTitle().contains(name)),
        qPrintable(monitor->windowTitle()));
    QTRY_VERIFY_WITH_TIMEOUT(
        !window.dcct_threads().at(0)->snapshot().korvex_name.isEmpty(), Event_wait::ms);
    QTRY_VERIFY_WITH_TIMEOUT(
        monitor->windowTitle().contains(window.dcct_threads().at(0)->snapshot().korvex_name),
        Event_wait::ms);
}

QTEST_MAIN(Test_accessible)
#include "test_accessible.moc"
