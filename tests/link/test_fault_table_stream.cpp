// SPDX-License-Identifier: GPL-3.0-or-later
// The link against a simulated unit that misbehaves while it streams, over TCP and over a
// pseudo-terminal: no crash, the link stays up, every sample received is filed once, memory
// stays bounded, and the link answers requests again after the stop.
#include "tests/link/test_fault_table_fixture.h"
#include "tests/support/process_memory.h"

#include <QtTest>

#include <cmath>

namespace {
constexpr int frequency = 1000;
constexpr qint64 memory_growth_limit_kib = 64 * 1024;

const QPair<Connection_code, bool> connected {Connection_code::connected, true};
} // namespace

class Test_fault_table_stream : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { register_dcct_data_metatype(); }
    void fault_while_streaming_data();
    void fault_while_streaming();
    void drop_while_streaming_data();
    void drop_while_streaming();
};

void Test_fault_table_stream::fault_while_streaming_data()
{
    QTest::addColumn<bool>("tcp");
    QTest::addColumn<QStringList>("sim_arguments");
    QTest::addColumn<QByteArrayList>("orders");
    QTest::addColumn<int>("restarts");
    QTest::addColumn<int>("single_gaps");

    const struct
    {
        const char *name;
        QStringList arguments;
        QByteArrayList orders;
        int restarts;
        int single_gaps;
    } rows[] = {
        {"NUL and bytes 0x80-0xFF between samples", {}, {"garbage", "garbage", "garbage"}, 0, 0},
        {"NUL and junk lines all along", {"--stream-garbage"}, {}, 0, 0},
        {"unsolicited ACK lines", {}, {"ack", "ack"}, 0, 0},
        // The sample line glued to the end of the overlong text is no sample line any more.
        {"overlong line without terminator", {}, {"overlong"}, 0, 1},
        {"silent 1.5 s, then the samples due", {}, {"silence 1500"}, 0, 0},
        {"writes cut at changing bytes", {}, {"cut 1500"}, 0, 0},
        {"writes in pieces of a few bytes", {"--split-replies"}, {}, 0, 0},
        {"lines ended by CR LF", {"--crlf"}, {}, 0, 0},
        {"counter restarts at 1", {}, {"restart-counter"}, 1, 0},
        {"counter restarts at 1 twice", {}, {"restart-counter", "restart-counter"}, 2, 0},
    };
    for (const bool tcp : {true, false}) {
        for (const auto &row : rows) {
            QTest::newRow(qPrintable(QString("%1: %2").arg(tcp ? "tcp" : "serial", row.name)))
                << tcp << row.arguments << row.orders << row.restarts << row.single_gaps;
        }
    }
}

void Test_fault_table_stream::fault_while_streaming()
{
    QFETCH(bool, tcp);
    QFETCH(QStringList, sim_arguments);
    QFETCH(QByteArrayList, orders);
    QFETCH(int, restarts);
    QFETCH(int, single_gaps);

    Fault_link link;
    // No reply here is meant to time out: the time-out only bounds a wait under load.
    QVERIFY(link.start(sim_arguments, tcp, 15000));
    QVERIFY(link.wait_greeted());
    QVERIFY(link.start_acquisition(frequency));
    QVERIFY(link.wait_buffers(20));
    const qint64 memory_before = resident_kib();
    for (const QByteArray &order : orders) {
        QVERIFY(link.order(0, order));
        QVERIFY(link.wait_buffers(30));
    }
    QVERIFY(link.wait_buffers(30));
    const qint64 memory_growth = resident_kib() - memory_before;
    QVERIFY(link.stop_acquisition());

    QCOMPARE(link.events().connections(), (QList<QPair<Connection_code, bool>> {connected}));
    const QList<qint64> counters = link.events().counters();
    const QString faults = counter_faults(counters, restarts, single_gaps);
    QVERIFY2(faults.isEmpty(), qPrintable(faults));
    for (const Link_events::Event &e : link.events().events) {
        for (const double time : e.batch.time)
            QVERIFY(std::isfinite(time));
    }
    if (resident_memory_meaningful())
        QVERIFY2(memory_growth < memory_growth_limit_kib,
            qPrintable(QString("resident memory grew by %1 KiB").arg(memory_growth)));

    const Dcct_data after = link.thread().snapshot();
    QVERIFY(!after.acquiring);
    link.thread().enqueue_command(Command_id::query_korvex_name);
    QVERIFY(link.wait_idle());
    QCOMPARE(link.thread().snapshot().korvex_name, QString("KORVEX-01"));
}

void Test_fault_table_stream::drop_while_streaming_data()
{
    QTest::addColumn<bool>("tcp");
    QTest::addColumn<QByteArray>("drop");
    // clang-format off
    QTest::newRow("tcp close") << true << QByteArray("close");
    QTest::newRow("tcp reset") << true << QByteArray("reset");
    QTest::newRow("serial: pseudo-terminal closed and renewed") << false << QByteArray("close");
    // clang-format on
}

void Test_fault_table_stream::drop_while_streaming()
{
    QFETCH(bool, tcp);
    QFETCH(QByteArray, drop);

    Fault_link link;
    // No reply here is meant to time out: the time-out only bounds a wait under load.
    QVERIFY(link.start({}, tcp, 15000));
    QVERIFY(link.wait_greeted());
    QVERIFY(link.start_acquisition(frequency));
    QVERIFY(link.wait_buffers(20));
    QVERIFY(link.order(0, drop));
    QTRY_VERIFY_WITH_TIMEOUT(link.events().first_loss() >= 0, 5000);
    QTest::qWait(300);

    // Every sample received before the loss is filed once; after the loss report nothing but
    // the record as reset reaches the owner.
    const Link_events &events = link.events();
    const QList<qint64> before = events.counters();
    const QString faults = counter_faults(before);
    QVERIFY2(faults.isEmpty(), qPrintable(faults));
    for (int i = events.first_loss() + 1; i < events.events.size(); ++i) {
        const Link_events::Event &e = events.events[i];
        QVERIFY(e.kind == Link_events::Event::connection || e.kind == Link_events::Event::status);
        if (e.kind == Link_events::Event::status)
            QCOMPARE(e.record.korvex_name, QString("-"));
        else
            QVERIFY(!e.connected);
    }
    QCOMPARE(events.connections().first(), connected);
    QCOMPARE(events.connections().last(), qMakePair(Connection_code::closed, false));
    const Dcct_data lost = link.thread().snapshot();
    QVERIFY(!lost.acquiring);
    QCOMPARE(lost.korvex_name, QString("-"));

    // The unit acquired on: a new link finds it so and streams again from where it is.
    link.reconnect();
    QTRY_VERIFY_WITH_TIMEOUT(link.events().count(Link_events::Event::found_acquiring) == 1, 10000);
    link.thread().enqueue_command(Command_id::set_print, QStringLiteral("ON"));
    QVERIFY(link.wait_buffers(10));
    QVERIFY(link.stop_acquisition());
    const QList<qint64> after = link.events().counters();
    QVERIFY(!after.isEmpty());
    QVERIFY(after.first() > before.last());
    for (int i = 1; i < after.size(); ++i)
        QCOMPARE(after[i], after[i - 1] + 1);
}

QTEST_GUILESS_MAIN(Test_fault_table_stream)
#include "test_fault_table_stream.moc"
