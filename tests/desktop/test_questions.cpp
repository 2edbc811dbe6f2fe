// SPDX-License-Identifier: GPL-3.0-or-later
// Steps that would lose work ask first: quitting while units acquire, removing the row of a
// connected unit. Against the simulated unit, in the real window.
#include "tests/app/window_fixture.h"
#include "tests/link/sim_process.h"
#include "tests/support/event_waits.h"
#include "tests/support/modal_box_answerer.h"

#include <QPointer>
#include <QtTest>

using namespace window_driver;

class Test_questions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { switch_off_update_checks(); }
    void init() { forget_remembered_rows(); }
    void quitting_while_acquiring_asks_then_stops_the_units();
    void quitting_while_idle_asks_nothing();
    void removing_a_connected_row_asks_data();
    void removing_a_connected_row_asks();
    void removing_an_unconnected_row_asks_nothing();

private:
};

void Test_questions::quitting_while_acquiring_asks_then_stops_the_units()
{
    Sim_process sim;
    QVERIFY(sim.start({"--units", "2", "--port", "0", "--first-address", "127.0.63.1"}));
    Window_fixture window;
    QVERIFY(window.exposed());
    for (int r = 0; r < 2; ++r) {
        QCOMPARE(window.add_connected(sim, r), r);
    }
    QVERIFY(window.acquire(0));
    Dcct_thread *acquiring = window.dcct_threads().at(0);
    Dcct_thread *idle = window.dcct_threads().at(1);

    {
        Modal_box_answerer answerer(QMessageBox::Cancel);
        QVERIFY(!window.close());
        QCOMPARE(answerer.boxes.size(), 1);
        const Modal_box_answerer::Box &box = answerer.boxes.first();
        QCOMPARE(box.icon, QMessageBox::Question);
        // Cancel is what Enter chooses: nothing is lost by a reflex.
        QCOMPARE(box.default_button, QMessageBox::Cancel);
        QVERIFY2(box.text.contains(sim.units[0].address), qPrintable(box.text));
        QVERIFY2(!box.text.contains(sim.units[1].address), qPrintable(box.text));
        QVERIFY2(box.text.contains("stops their acquisitions"), qPrintable(box.text));
        QVERIFY2(box.text.contains("recordings end"), qPrintable(box.text));
    }
    QVERIFY(window.isVisible());
    QVERIFY(acquiring->snapshot().acquiring);

    Modal_box_answerer answerer(QMessageBox::Ok);
    window.close();
    QCOMPARE(answerer.boxes.size(), 1);
    // The window goes once the unit has confirmed its stop.
    QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), Event_wait::ms);
    QVERIFY(!acquiring->snapshot().acquiring);
    QVERIFY(!idle->snapshot().acquiring);
    QCOMPARE(answerer.boxes.size(), 1);
}

void Test_questions::quitting_while_idle_asks_nothing()
{
    Sim_process sim;
    QVERIFY(sim.start({"--port", "0", "--first-address", "127.0.63.4"}));
    Window_fixture window;
    QVERIFY(window.exposed());
    QCOMPARE(window.add_connected(sim, 0), 0);
    Modal_box_answerer answerer(QMessageBox::Cancel);
    QVERIFY(window.close());
    QVERIFY(answerer.boxes.isEmpty());
}

void Test_questions::removing_a_connected_row_asks_data()
{
    QTest::addColumn<bool>("acquire");
    QTest::addColumn<QString>("says");
    // clang-format off
    QTest::newRow("connected") << false << "is connected.";
    QTest::newRow("acquiring") << true << "the unit goes on acquiring";
    // clang-format on
}

void Test_questions::removing_a_connected_row_asks()
{
    QFETCH(bool, acquire);
    QFETCH(QString, says);
    Sim_process sim;
    QVERIFY(sim.start({"--port", "0", "--first-address", acquire ? "127.0.63.5" : "127.0.63.6"}));
    Window_fixture window;
    QVERIFY(window.exposed());
    QCOMPARE(window.add_connected(sim, 0), 0);
    if (acquire)
        QVERIFY(window.acquire(0));

    {
        Modal_box_answerer answerer(QMessageBox::Cancel);
        button(window, 0, Column::cancel)->click();
        QCOMPARE(answerer.boxes.size(), 1);
        QCOMPARE(answerer.boxes.first().default_button, QMessageBox::Cancel);
        QVERIFY2(answerer.boxes.first().text.contains(sim.units[0].address),
            qPrintable(answerer.boxes.first().text));
        QVERIFY2(
            answerer.boxes.first().text.contains(says), qPrintable(answerer.boxes.first().text));
    }
    QCOMPARE(window.row_count(), 1);
    QCOMPARE(button(window, 0, Column::connect)->text(), QString("Disconnect"));

    Modal_box_answerer answerer(QMessageBox::Ok);
    button(window, 0, Column::cancel)->click();
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(window.row_count(), 0);
}

void Test_questions::removing_an_unconnected_row_asks_nothing()
{
    Window_fixture window;
    QCOMPARE(add_row(window, {false, "127.0.63.9"}), 0);
    Modal_box_answerer answerer(QMessageBox::Cancel);
    button(window, 0, Column::cancel)->click();
    QVERIFY(answerer.boxes.isEmpty());
    QCOMPARE(window.row_count(), 0);
}

QTEST_MAIN(Test_questions)
#include "test_questions.moc"
