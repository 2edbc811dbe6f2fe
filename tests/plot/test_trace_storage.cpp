// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/trace_storage.h"

#include <QtTest>
#include <qcustomplot.h>

// The storage of one trace run far past its room: it goes round its ring, the oldest points go,
// and what it holds is always the newest stretch of what came, in order, without a hole.
class Test_trace_storage : public QObject
{
    Q_OBJECT

private slots:
    void keeps_the_newest_stretch_round_the_ring_data();
    void keeps_the_newest_stretch_round_the_ring();
    void a_copy_taken_meanwhile_keeps_its_points();
    void points_before_the_newest_are_merged();
    void cleared_storage_fills_again_from_its_start();
};

namespace {
QVector<QCPGraphData> points_from(qint64 first, int count)
{
    QVector<QCPGraphData> points(count);
    for (int i = 0; i < count; ++i)
        points[i] = QCPGraphData(double(first + i) * 0.01, double(first + i));
    return points;
}

// Every point held is the one numbered after its predecessor, the newest is newest_number.
bool holds_stretch(const QCPGraphDataContainer &data, qint64 newest_number, QString *why)
{
    if (data.isEmpty()) {
        *why = QStringLiteral("empty");
        return false;
    }
    qint64 number = newest_number - data.size() + 1;
    for (auto it = data.constBegin(); it != data.constEnd(); ++it, ++number)
        if (it->value != double(number) || it->key != double(number) * 0.01) {
            *why = QStringLiteral("point %1 holds %2 at %3, not %4")
                       .arg(it - data.constBegin())
                       .arg(it->value)
                       .arg(it->key)
                       .arg(number);
            return false;
        }
    return true;
}
} // namespace

void Test_trace_storage::keeps_the_newest_stretch_round_the_ring_data()
{
    QTest::addColumn<int>("room");
    QTest::addColumn<int>("largest_batch");
    QTest::newRow("small batches") << 5000 << 37;
    QTest::newRow("batches of thousands") << 5000 << 3000;
    QTest::newRow("room of many pages") << 300'000 << 20'000;
}

void Test_trace_storage::keeps_the_newest_stretch_round_the_ring()
{
    QFETCH(int, room);
    QFETCH(int, largest_batch);
    Trace_storage storage;
    storage.reserve(room);
    QVERIFY(storage.room() >= room);
    const int keep = room - largest_batch;
    qint64 sent = 0;
    quint32 noise = 7;
    QString why;
    while (storage.wraps() < 3) {
        noise = noise * 1103515245u + 12345u;
        const int count = 1 + int((noise >> 8) % quint32(largest_batch));
        storage.append_in_order(points_from(sent, count).constData(), count);
        sent += count;
        QVERIFY2(holds_stretch(storage, sent - 1, &why), qPrintable(why));
        // Odd counts too: dropping is not bound to pages or blocks.
        if (storage.size() > keep)
            storage.drop_front(storage.size() - keep + int(noise % 97));
        QVERIFY2(holds_stretch(storage, sent - 1, &why), qPrintable(why));
        QVERIFY(sent < 100 * qint64(room)); // it does go round
    }
    QCOMPARE(storage.compactions(), 0);
    QVERIFY(storage.is_ring());
}

void Test_trace_storage::a_copy_taken_meanwhile_keeps_its_points()
{
    // What an export does: it reads a copy of the container while the trace goes on.
    Trace_storage storage;
    storage.reserve(4000);
    qint64 sent = 0;
    auto run_on = [&](int rounds) {
        for (int round = 0; round < rounds; ++round) {
            storage.append_in_order(points_from(sent, 250).constData(), 250);
            sent += 250;
            if (storage.size() > 3000)
                storage.drop_front(storage.size() - 3000);
        }
    };
    run_on(30);
    const QCPGraphDataContainer copy(storage);
    const qint64 newest_in_copy = sent - 1;
    // The budget may take the oldest points of a trace before its next batch comes.
    storage.drop_front(2500);
    // The trace goes round its ring several times and drops every point the copy holds.
    run_on(200);
    QString why;
    QVERIFY2(holds_stretch(copy, newest_in_copy, &why), qPrintable(why));
    QCOMPARE(copy.size(), 3000);
    QVERIFY2(holds_stretch(storage, sent - 1, &why), qPrintable(why));
    QVERIFY(storage.wraps() >= 2);
}

void Test_trace_storage::points_before_the_newest_are_merged()
{
    Trace_storage storage;
    storage.reserve(4000);
    // Even numbers first, the odd ones later: each batch of odd ones lands among the held.
    QVector<QCPGraphData> even, odd;
    for (int i = 0; i < 3000; ++i)
        (i % 2 ? odd : even).append(QCPGraphData(i * 0.01, i));
    storage.append_in_order(even.constData(), even.size());
    for (int from = 0; from < odd.size(); from += 500)
        storage.merge(odd.constData() + from, 500);
    QString why;
    QVERIFY2(holds_stretch(storage, 2999, &why), qPrintable(why));
    QCOMPARE(storage.size(), 3000);
}

void Test_trace_storage::cleared_storage_fills_again_from_its_start()
{
    Trace_storage storage;
    storage.reserve(4000);
    qint64 sent = 0;
    for (int round = 0; round < 100; ++round) {
        storage.append_in_order(points_from(sent, 300).constData(), 300);
        sent += 300;
        storage.drop_front(qMax(0, storage.size() - 3500));
    }
    QVERIFY(storage.wraps() >= 1);
    storage.clear_points();
    QVERIFY(storage.isEmpty());
    QVERIFY(storage.room() >= 4000);
    storage.append_in_order(points_from(1'000'000, 3900).constData(), 3900);
    QString why;
    QVERIFY2(holds_stretch(storage, 1'003'899, &why), qPrintable(why));
    QCOMPARE(storage.compactions(), 0);
}

QTEST_GUILESS_MAIN(Test_trace_storage)
#include "test_trace_storage.moc"
