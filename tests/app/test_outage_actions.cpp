// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/app/window_fixture.h"
#include "tests/support/link_relay.h"

#include "tests/link/sim_process.h"
#include "tests/support/event_waits.h"
#include "tests/support/modal_box_answerer.h"

#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace window_driver;

// What the operator does while a unit's link is down wins over what the window decided when the
// link went: a stop is not undone by the resume, a unit that comes back acquiring after a stop
// is stopped, a cancelled address dialog changes nothing, and only the unit that was lost is
// resumed. The unit is the real simulator behind a relay that the test takes down and puts up.
class Test_outage_actions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void the_operators_action_during_an_outage_wins_data();
    void the_operators_action_during_an_outage_wins();
    void another_unit_at_the_address_is_not_resumed();
    void a_unit_that_keeps_closing_the_link_is_not_tried_for_ever_data();
    void a_unit_that_keeps_closing_the_link_is_not_tried_for_ever();
    void a_failed_connection_names_the_unit_and_its_address();

private:
    static QByteArrayList requests_since(const Sim_process &sim, int unit, int from)
    {
        return sim.logged_requests(unit).mid(from);
    }
};

void Test_outage_actions::initTestCase()
{
    switch_off_update_checks();
}

void Test_outage_actions::init()
{
    forget_remembered_rows();
    Window_fixture::short_reconnection_waits();
}

void Test_outage_actions::the_operators_action_during_an_outage_wins_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("back_acquiring");
    // The acquisition goes on once the unit is back.
    QTest::addColumn<bool>("resumed");
    // The row reaches the unit again by itself.
    QTest::addColumn<bool>("reconnects");
    // clang-format off
    QTest::newRow("nothing, back idle")         << "nothing"        << false << true  << true;
    QTest::newRow("nothing, back acquiring")    << "nothing"        << true  << true  << true;
    QTest::newRow("STOP ACQ, back idle")        << "STOP ACQ"       << false << false << true;
    QTest::newRow("STOP ACQ, back acquiring")   << "STOP ACQ"       << true  << false << true;
    QTest::newRow("STOP ALL, back idle")        << "STOP ALL"       << false << false << true;
    QTest::newRow("STOP ALL, back acquiring")   << "STOP ALL"       << true  << false << true;
    QTest::newRow("Disconnect, back idle")      << "Disconnect"     << false << false << false;
    QTest::newRow("Disconnect, back acquiring") << "Disconnect"     << true  << false << false;
    QTest::newRow("address Cancel, back idle")  << "address Cancel" << false << true  << true;
    QTest::newRow("address Cancel, acquiring")  << "address Cancel" << true  << true  << true;
    QTest::newRow("address OK, back idle")      << "address OK"     << false << false << false;
    QTest::newRow("address OK, back acquiring") << "address OK"     << true  << false << false;
    QTest::newRow("row removed, back idle")     << "remove row"     << false << false << false;
    QTest::newRow("row removed, acquiring")     << "remove row"     << true  << false << false;
    // clang-format on
}

void Test_outage_actions::the_operators_action_during_an_outage_wins()
{
    QFETCH(QString, action);
    QFETCH(bool, back_acquiring);
    QFETCH(bool, resumed);
    QFETCH(bool, reconnects);
    const bool group = action == QLatin1String("STOP ALL");

    auto unit = std::make_unique<Sim_process>();
    QVERIFY(unit->start({"--control", "--port", "0"}));
    Link_relay relay;
    QVERIFY(relay.up(unit->units[0].address, quint16(unit->units[0].port.toUInt())));
    // The master of the group is reached straight, and stays.
    Sim_process master;
    Window_fixture window;
    add_row(window, {false, QStringLiteral("127.0.0.1")}, QString::number(relay.port()));
    QVERIFY(connect_row(window, 0));
    QVERIFY(window.settled(0));
    Dcct_thread *thread = window.dcct_threads().first();
    if (group) {
        QVERIFY(master.start({"--control", "--port", "0", "--trigger-master", "0"}));
        QCOMPARE(window.add_settled(master, 0), 1);
        for (int row : {0, 1})
            QVERIFY(window.set_frequency(row, "200"));
        button(window, 2, Column::acquisition)->click();
        QTRY_COMPARE_WITH_TIMEOUT(
            button(window, 2, Column::acquisition)->text(), QString("STOP ALL"), Event_wait::ms);
    } else {
        QVERIFY(window.set_frequency(0, "200"));
        QVERIFY(window.acquire(0));
    }

    Modal_box_answerer modal_boxes;
    relay.down();
    QTRY_COMPARE_WITH_TIMEOUT(
        button(window, 0, Column::status)->text(), QString("Reconnecting"), 10000);
    // The acquisition is to go on: STOP ACQ stays on offer.
    QCOMPARE(button(window, 0, Column::acquisition)->text(), QString("STOP ACQ"));
    if (!back_acquiring) {
        // The unit was switched off and on meanwhile: it comes back idle at the same place.
        unit->kill();
        unit = std::make_unique<Sim_process>();
        QVERIFY(unit->start({"--control", "--port", "0"}));
    }
    const int requests_before = unit->logged_requests(0).size();
    const int master_requests_before = group ? master.logged_requests(0).size() : 0;

    if (action == QLatin1String("STOP ACQ")) {
        button(window, 0, Column::acquisition)->click();
        QCOMPARE(button(window, 0, Column::acquisition)->text(), QString("Acquire"));
    } else if (action == QLatin1String("STOP ALL")) {
        button(window, 2, Column::acquisition)->click();
        QCOMPARE(button(window, 0, Column::acquisition)->text(), QString("Acquire"));
    } else if (action == QLatin1String("Disconnect")) {
        button(window, 0, Column::connect)->click();
        QCOMPARE(button(window, 0, Column::connect)->text(), QString("Connect"));
    } else if (action == QLatin1String("remove row")) {
        button(window, 0, Column::cancel)->click();
        QCOMPARE(window.row_count(), 0);
    } else if (action.startsWith(QLatin1String("address"))) {
        const bool ok = action.endsWith(QLatin1String("OK"));
        answer_connection_dialog({false, QStringLiteral("127.0.0.2"), ok});
        button(window, 0, Column::address)->click();
        QCOMPARE(button(window, 0, Column::address)->text(),
            ok ? QStringLiteral("127.0.0.2") : QStringLiteral("127.0.0.1"));
        if (!ok) {
            QCOMPARE(button(window, 0, Column::status)->text(), QString("Reconnecting"));
            QCOMPARE(button(window, 0, Column::acquisition)->text(), QString("STOP ACQ"));
        }
    }
    // No action makes a modal box: not "Connect to KORVEX first" for STOP ACQ.
    QVERIFY(modal_boxes.boxes.isEmpty());

    relay.point_at(unit->units[0].address, quint16(unit->units[0].port.toUInt()));
    QVERIFY(relay.up(unit->units[0].address, quint16(unit->units[0].port.toUInt())));
    if (!reconnects) {
        // Many times the longest wait between attempts: nobody comes.
        QTest::qWait(3 * 400);
        QCOMPARE(relay.links, 0);
        QVERIFY(requests_since(*unit, 0, requests_before).isEmpty());
        if (window.row_count() == 0)
            return;
        QCOMPARE(button(window, 0, Column::connect)->text(), QString("Connect"));
        QCOMPARE(button(window, 0, Column::acquisition)->text(), QString("Acquire"));
        QVERIFY(!thread->isRunning());
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(
        button(window, 0, Column::status)->text() != QLatin1String("Reconnecting"), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(
        button(window, 0, Column::connect)->text(), QString("Disconnect"), Event_wait::ms);
    const QString expected_face = resumed ? QStringLiteral("STOP ACQ") : QStringLiteral("Acquire");
    QTRY_COMPARE_WITH_TIMEOUT(
        button(window, 0, Column::acquisition)->text(), expected_face, Event_wait::ms);
    QTRY_COMPARE_WITH_TIMEOUT(thread->snapshot().acquiring, resumed, Event_wait::ms);
    QTRY_VERIFY_WITH_TIMEOUT(thread->queue_worked_off(), Event_wait::ms);
    const QByteArrayList sent = requests_since(*unit, 0, requests_before);
    // Started again only when the acquisition was to go on and the unit came back idle; stopped
    // when it came back acquiring after the operator's stop.
    QCOMPARE(sent.contains("acq:ON"), resumed && !back_acquiring);
    QCOMPARE(sent.contains("acq:OFF"), !resumed && back_acquiring);
    if (group) {
        QVERIFY(requests_since(master, 0, master_requests_before).contains("acq:OFF"));
        QTRY_VERIFY_WITH_TIMEOUT(!window.dcct_threads().at(1)->snapshot().acquiring, 10000);
    }
    QVERIFY(modal_boxes.boxes.isEmpty());
}

void Test_outage_actions::another_unit_at_the_address_is_not_resumed()
{
    auto unit = std::make_unique<Sim_process>();
    QVERIFY(unit->start({"--control", "--port", "0"}));
    Link_relay relay;
    QVERIFY(relay.up(unit->units[0].address, quint16(unit->units[0].port.toUInt())));
    Window_fixture window;
    add_row(window, {false, QStringLiteral("127.0.0.1")}, QString::number(relay.port()));
    QVERIFY(connect_row(window, 0));
    QVERIFY(window.settled(0));
    const QString lost_name = cell_text(window, 0, Column::name);
    QVERIFY(window.set_frequency(0, "200"));
    QVERIFY(window.acquire(0));

    relay.down();
    QTRY_COMPARE_WITH_TIMEOUT(
        button(window, 0, Column::status)->text(), QString("Reconnecting"), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(open_boxes(window).size(), 1, Event_wait::ms);
    // Another unit, of another name, is put where the lost one was.
    unit->kill();
    unit = std::make_unique<Sim_process>();
    QVERIFY(unit->start({"--control", "--port", "0", "--units", "2"}));
    QVERIFY(relay.up(unit->units[1].address, quint16(unit->units[1].port.toUInt())));

    QTRY_VERIFY_WITH_TIMEOUT(
        button(window, 0, Column::status)->text() != QLatin1String("Reconnecting"), 20000);
    QVERIFY(window.settled(0));
    const QString other_name = cell_text(window, 0, Column::name);
    QVERIFY(other_name != lost_name);
    QTRY_VERIFY_WITH_TIMEOUT(!open_boxes(window).isEmpty()
            && open_boxes(window).last()->text().contains("another unit answers"),
        Event_wait::ms);
    const QString text = open_boxes(window).last()->text();
    QVERIFY2(text.contains(lost_name) && text.contains(other_name) && text.contains("127.0.0.1"),
        qPrintable(text));
    // Nothing was started on it, and the row says so.
    QVERIFY(!unit->logged_requests(1).contains("acq:ON"));
    QVERIFY(!window.dcct_threads().first()->snapshot().acquiring);
    QCOMPARE(button(window, 0, Column::acquisition)->text(), QString("Acquire"));
}

void Test_outage_actions::a_unit_that_keeps_closing_the_link_is_not_tried_for_ever_data()
{
    QTest::addColumn<bool>("second_client");
    // clang-format off
    QTest::newRow("unit hangs up soon after each greeting") << false;
    QTest::newRow("another program takes the unit")         << true;
    // clang-format on
}

void Test_outage_actions::a_unit_that_keeps_closing_the_link_is_not_tried_for_ever()
{
    // Each link is taken away soon after its greeting: by the unit itself, or by a second
    // program that connects to the unit again and again, each time taking it over.
    QFETCH(bool, second_client);
    Sim_process unit;
    QStringList arguments {"--control", "--port", "0"};
    if (!second_client)
        arguments << "--drop-after-requests"
                  << "13";
    QVERIFY(unit.start(arguments));
    QTcpSocket other_program;
    QTimer takes_over;
    QObject::connect(&takes_over, &QTimer::timeout, &other_program, [&] {
        other_program.abort();
        other_program.connectToHost(unit.units[0].address, quint16(unit.units[0].port.toUInt()));
    });
    Window_fixture window;
    window.add_unit(unit, 0);
    Dcct_thread *thread = window.dcct_threads().first();
    int starts = 0;
    QObject::connect(
        thread, &QThread::started, &window, [&starts] { ++starts; }, Qt::QueuedConnection);
    button(window, 0, Column::connect)->click();
    if (second_client) {
        QVERIFY(window.settled(0));
        takes_over.start(1000);
    }

    QTRY_VERIFY_WITH_TIMEOUT(!open_boxes(window).isEmpty()
            && open_boxes(window).first()->text().contains("keeps closing the link"),
        60000);
    takes_over.stop();
    QCOMPARE(open_boxes(window).size(), 1);
    const QString text = open_boxes(window).first()->text();
    QVERIFY2(text.contains(unit.units[0].address) && text.contains("KORVEX-01"), qPrintable(text));
    QVERIFY(text.contains("another program is connected to it"));
    QTRY_VERIFY_WITH_TIMEOUT(!thread->isRunning(), Event_wait::ms);
    QCOMPARE(button(window, 0, Column::connect)->text(), QString("Connect"));
    QVERIFY(button(window, 0, Column::status)->text() != QLatin1String("Reconnecting"));
    const int stopped_at = starts;
    QTest::qWait(3 * 400);
    QCOMPARE(starts, stopped_at);
    if (!second_client)
        QCOMPARE(starts, 3);
}

void Test_outage_actions::a_failed_connection_names_the_unit_and_its_address()
{
    // Units of one factory name are told apart by their address.
    auto unit = std::make_unique<Sim_process>();
    QVERIFY(unit->start({"--control", "--port", "0"}));
    const QString address = unit->units[0].address;
    Window_fixture window;
    QCOMPARE(window.add_settled(*unit, 0), 0);
    const QString name = cell_text(window, 0, Column::name);
    button(window, 0, Column::connect)->click();
    QTRY_VERIFY_WITH_TIMEOUT(!window.dcct_threads().first()->isRunning(), Event_wait::ms);
    unit.reset();

    Modal_box_answerer boxes;
    button(window, 0, Column::connect)->click();
    QTRY_COMPARE_WITH_TIMEOUT(boxes.boxes.size(), 1, 10000);
    QCOMPARE(boxes.boxes.first().text, name + " (" + address + "): Connection Refused");
}

QTEST_MAIN(Test_outage_actions)
#include "test_outage_actions.moc"
