// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/reconnect_backoff.h"

#include <QtTest>

#include <limits>

// The waits between attempts to reach a lost unit: doubling from the first up to the longest,
// never beyond it however long the unit stays away, and from the first again after a restart.
class Test_reconnect_backoff : public QObject
{
    Q_OBJECT

private slots:
    void waits_double_up_to_the_longest_data();
    void waits_double_up_to_the_longest();
    void a_restart_begins_with_the_first_wait();
};

void Test_reconnect_backoff::waits_double_up_to_the_longest_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("longest");
    QTest::addColumn<QList<int>>("waits");
    // clang-format off
    QTest::newRow("operator's default") << 1000 << 30000 << QList<int> {1000, 2000, 4000, 8000, 16000, 30000, 30000};
    QTest::newRow("longest a power of two") << 10 << 40 << QList<int> {10, 20, 40, 40};
    QTest::newRow("longest below the first") << 500 << 100 << QList<int> {500, 500};
    QTest::newRow("near the largest int")
        << 1 << std::numeric_limits<int>::max()
        << QList<int> {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192, 16384, 32768,
               65536, 131072, 262144, 524288, 1048576, 2097152, 4194304, 8388608, 16777216,
               33554432, 67108864, 134217728, 268435456, 536870912, 1073741824,
               std::numeric_limits<int>::max(), std::numeric_limits<int>::max()};
    // clang-format on
}

void Test_reconnect_backoff::waits_double_up_to_the_longest()
{
    QFETCH(int, first);
    QFETCH(int, longest);
    QFETCH(QList<int>, waits);
    Reconnect_backoff backoff(first, longest);
    QList<int> taken;
    for (int i = 0; i < waits.size(); ++i)
        taken.append(backoff.take_wait());
    QCOMPARE(taken, waits);
    QCOMPARE(backoff.attempts(), waits.size());
}

void Test_reconnect_backoff::a_restart_begins_with_the_first_wait()
{
    Reconnect_backoff backoff(1000, 30000);
    for (int i = 0; i < 10; ++i)
        backoff.take_wait();
    backoff.restart();
    QCOMPARE(backoff.attempts(), 0);
    QCOMPARE(backoff.take_wait(), 1000);
    QCOMPARE(backoff.take_wait(), 2000);
}

QTEST_APPLESS_MAIN(Test_reconnect_backoff)
#include "test_reconnect_backoff.moc"
