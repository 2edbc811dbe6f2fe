// SPDX-License-Identifier: GPL-3.0-or-later
// Four simulated units streaming to four links while one of them misbehaves in every way the
// simulator knows: the other three stream on undisturbed, and the faulty one files every sample
// it received once, reports its hang-up and keeps nothing of the lost link.
#include "tests/link/test_fault_table_fixture.h"

#include <QtTest>

namespace {
constexpr int units = 4;
constexpr int faulty = 1;
constexpr int frequency = 1000;
const QPair<Connection_code, bool> connected {Connection_code::connected, true};
} // namespace

class Test_fault_table_units : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { register_dcct_data_metatype(); }
    void faults_on_one_unit_of_four_data();
    void faults_on_one_unit_of_four();
};

void Test_fault_table_units::faults_on_one_unit_of_four_data()
{
    QTest::addColumn<bool>("tcp");
    QTest::addColumn<QStringList>("sim_arguments");
    QTest::addColumn<QByteArrayList>("orders");

    const QByteArrayList everything {"garbage", "cut 600", "overlong", "silence 600", "ack",
        "restart-counter", "garbage", "reset"};
    // clang-format off
    QTest::newRow("tcp, faults ordered") << true << QStringList() << everything;
    QTest::newRow("serial, faults ordered") << false << QStringList() << everything;
    // clang-format on
    // Static faults confined to the one unit by --fault-unit.
    const QStringList confined {
        "--fault-unit", QString::number(faulty), "--stream-garbage", "--split-replies", "--crlf"};
    // clang-format off
    QTest::newRow("tcp, faults from the start") << true << confined << QByteArrayList {"overlong", "close"};
    QTest::newRow("serial, faults from the start") << false << confined << QByteArrayList {"overlong", "close"};
    // clang-format on
}

void Test_fault_table_units::faults_on_one_unit_of_four()
{
    QFETCH(bool, tcp);
    QFETCH(QStringList, sim_arguments);
    QFETCH(QByteArrayList, orders);

    Fault_link link;
    // No reply here is meant to time out: the time-out only bounds a wait under load.
    QVERIFY(link.start(sim_arguments, tcp, 15000, units));
    for (int unit = 0; unit < units; ++unit)
        QVERIFY(link.wait_greeted(unit));
    for (int unit = 0; unit < units; ++unit)
        QVERIFY(link.start_acquisition(frequency, unit));
    QVERIFY(link.wait_buffers(20, 0));

    for (const QByteArray &order : orders) {
        QVERIFY(link.order(faulty, order));
        QVERIFY(link.wait_buffers(25, 0));
    }
    // The last order hung up on the faulty unit.
    QTRY_VERIFY_WITH_TIMEOUT(link.events(faulty).first_loss() >= 0, 5000);
    for (int unit = 0; unit < units; ++unit) {
        if (unit != faulty)
            QVERIFY(link.stop_acquisition(unit));
    }

    for (int unit = 0; unit < units; ++unit) {
        const Link_events &events = link.events(unit);
        if (unit == faulty) {
            const QString faults = counter_faults(
                events.counters(), orders.count("restart-counter"), orders.count("overlong"));
            QVERIFY2(faults.isEmpty(), qPrintable(QString("faulty unit: ") + faults));
            QCOMPARE(events.connections().first(), connected);
            QCOMPARE(events.connections().last(), qMakePair(Connection_code::closed, false));
            for (int i = events.first_loss() + 1; i < events.events.size(); ++i)
                QVERIFY(events.events[i].kind != Link_events::Event::data);
            const Dcct_data after = link.thread(unit).snapshot();
            QVERIFY(!after.acquiring);
            QCOMPARE(after.korvex_name, QString("-"));
            continue;
        }
        const QString faults = counter_faults(events.counters());
        QVERIFY2(faults.isEmpty(), qPrintable(QString("unit %1: %2").arg(unit).arg(faults)));
        QCOMPARE(events.connections(), (QList<QPair<Connection_code, bool>> {connected}));
        QVERIFY(!link.thread(unit).snapshot().error);
    }
}

QTEST_GUILESS_MAIN(Test_fault_table_units)
#include "test_fault_table_units.moc"
