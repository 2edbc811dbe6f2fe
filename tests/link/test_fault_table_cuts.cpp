// SPDX-License-Identifier: GPL-3.0-or-later
// Every reply, sample line and SD chunk of a simulated unit cut in two at one byte, for every
// byte from the first to past the longest reply, over TCP and over a pseudo-terminal: the
// replies are read whole and every sample is filed once.
#include "tests/link/test_fault_table_fixture.h"

#include <QtTest>

#include <cmath>

namespace {
constexpr int frequency = 1000;
const QPair<Connection_code, bool> connected {Connection_code::connected, true};
} // namespace

class Test_fault_table_cuts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { register_dcct_data_metatype(); }
    void lines_cut_at_every_byte_data();
    void lines_cut_at_every_byte();
    void cleanupTestCase();

private:
    std::unique_ptr<Fault_link> cut_links[2];
};

void Test_fault_table_cuts::lines_cut_at_every_byte_data()
{
    QTest::addColumn<bool>("tcp");
    QTest::addColumn<int>("cut_at");
    // Past the longest reply and the first sample line of a write.
    for (const bool tcp : {true, false}) {
        for (int at = 1; at <= 24; ++at)
            QTest::newRow(
                qPrintable(QString("%1 cut after byte %2").arg(tcp ? "tcp" : "serial").arg(at)))
                << tcp << at;
    }
}

void Test_fault_table_cuts::lines_cut_at_every_byte()
{
    QFETCH(bool, tcp);
    QFETCH(int, cut_at);

    // One unit per transport for all cut positions: each row cuts at its own byte.
    std::unique_ptr<Fault_link> &link = cut_links[tcp ? 0 : 1];
    if (!link) {
        link = std::make_unique<Fault_link>();
        // No reply here is meant to time out: the time-out only bounds a wait under load.
        QVERIFY(link->start({}, tcp, 15000));
        QVERIFY(link->wait_greeted());
    }
    QVERIFY(link->order(0, "cut-at " + QByteArray::number(cut_at)));
    const int first_event = link->events().events.size();

    link->thread().enqueue_command(
        Command_id::set_korvex_name, QStringLiteral("Cut %1").arg(cut_at));
    link->thread().enqueue_command(Command_id::query_korvex_name);
    link->thread().enqueue_command(Command_id::query_version);
    QVERIFY(link->wait_idle());
    const Dcct_data replies = link->thread().snapshot();
    QCOMPARE(replies.korvex_name, QString("Cut %1").arg(cut_at));
    QCOMPARE(replies.korvex_f_ver, QString("2.1.0"));

    QVERIFY(link->start_acquisition(frequency));
    QVERIFY(link->wait_buffers(5));
    QVERIFY(link->stop_acquisition());
    QVERIFY(link->order(0, "cut-at 0"));

    QCOMPARE(link->events().connections(), (QList<QPair<Connection_code, bool>> {connected}));
    QList<qint64> counters;
    const QList<Link_events::Event> &all = link->events().events;
    for (int i = first_event; i < all.size(); ++i) {
        for (const quint64 counter : all[i].batch.counter)
            counters.append(qint64(counter));
    }
    const QString faults = counter_faults(counters);
    QVERIFY2(faults.isEmpty(), qPrintable(faults));
}

void Test_fault_table_cuts::cleanupTestCase()
{
    for (auto &link : cut_links)
        link.reset();
}

QTEST_GUILESS_MAIN(Test_fault_table_cuts)
#include "test_fault_table_cuts.moc"
