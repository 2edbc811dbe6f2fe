// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/batch_mailbox.h"
#include "link/batch_sink.h"
#include "link/sample_batch.h"
#include "tests/support/event_waits.h"

#include <QtTest>

#include <atomic>
#include <thread>

namespace {

// Samples with counters first..last; every column the batch carries filled.
Sample_batch samples(quint64 first, quint64 last, bool ends = false)
{
    // Counter n stands for n milliseconds, so sample 500 has 0.5 in seconds. The status is cut to
    // eight bits and wraps: 256 gives 0. If first is above last, the batch has no samples.
    Sample_batch batch;
    batch.unit_name = QStringLiteral("KORVEX-07");
    batch.acq_type = 7;
    batch.acquisition_ended = ends;
    for (quint64 n = first; n <= last; ++n) {
        batch.counter.append(n);
        batch.time.append(1.8e9 + n / 1000.0);
        batch.seconds.append(n / 1000.0);
        batch.current.append(double(n));
        batch.head_temp.append(double(n));
        batch.ext_temp.append(double(n));
        batch.adc_temp.append(double(n));
        batch.status.append(quint8(n));
    }
    return batch;
}

class Sink : public Batch_sink
{
public:
    // Records what arrives for the test to compare. columns_agree only ever goes from true to
    // false, so one batch with a column of the wrong length is still seen at the end.
    void take_batch(const Sample_batch &batch) override
    {
        for (const QVector<double> *column : {&batch.time, &batch.seconds, &batch.current,
                 &batch.head_temp, &batch.ext_temp, &batch.adc_temp})
            if (column->size() != batch.size())
                columns_agree = false;
        if (batch.status.size() != batch.size())
            columns_agree = false;
        counters += batch.counter;
        if (batch.acquisition_ended)
            ++ends;
        ++batches;
    }
    void batches_dropped(const Dcct_thread *, const QString &unit_name, qint64 samples) override
    {
        reports.append({unit_name, samples});
    }
    QVector<quint64> counters;
    QList<QPair<QString, qint64>> reports;
    int ends = 0;
    int batches = 0;
    bool columns_agree = true;
};

QVector<quint64> counters_from(quint64 first, quint64 last)
{
    QVector<quint64> all;
    for (quint64 n = first; n <= last; ++n)
        all.append(n);
    return all;
}

} // namespace

// The plot's mailbox: bounded, oldest out first, said once per spell of falling behind.
class Test_batch_mailbox : public QObject
{
    Q_OBJECT

private slots:
    void keeps_everything_within_its_bound();
    // Qt Test does not run a slot ending in _data as a test; it calls it to supply the rows for
    // the test of the same name.
    void drops_the_oldest_at_its_bound_data();
    void drops_the_oldest_at_its_bound();
    void drop_is_reported_once_per_spell();
    void keeps_an_acquisitions_end();
    void hands_over_across_threads();
};

void Test_batch_mailbox::keeps_everything_within_its_bound()
{
    Sink sink;
    Batch_mailbox mailbox(nullptr, &sink, 1000);
    for (int b = 0; b < 10; ++b)
        mailbox.put(samples(b * 100 + 1, b * 100 + 100));
    QCOMPARE(sink.batches, 0); // nothing before the receiver's thread runs
    QTRY_COMPARE_WITH_TIMEOUT(sink.counters.size(), 1000, Event_wait::ms);
    QCOMPARE(sink.counters, counters_from(1, 1000));
    QCOMPARE(sink.batches, 10);
    QVERIFY(sink.reports.isEmpty());
}

void Test_batch_mailbox::drops_the_oldest_at_its_bound()
{
    QFETCH(int, batch_size);
    QFETCH(int, batches);
    const int bound = 1000;
    Sink sink;
    Batch_mailbox mailbox(nullptr, &sink, bound);
    for (int b = 0; b < batches; ++b)
        mailbox.put(samples(quint64(b) * batch_size + 1, quint64(b + 1) * batch_size));
    const quint64 sent = quint64(batches) * batch_size;
    QTRY_VERIFY_WITH_TIMEOUT(!sink.counters.isEmpty(), Event_wait::ms);
    // The newest samples arrive whole and in order; what went is counted.
    QCOMPARE(sink.counters, counters_from(sent - bound + 1, sent));
    QVERIFY(sink.columns_agree);
    QCOMPARE(sink.reports.size(), 1);
    QCOMPARE(sink.reports.first().first, QString("KORVEX-07"));
    QCOMPARE(sink.reports.first().second, qint64(sent - bound));
    QCOMPARE(mailbox.dropped_samples(), qint64(sent - bound));
}

void Test_batch_mailbox::drops_the_oldest_at_its_bound_data()
{
    QTest::addColumn<int>("batch_size");
    QTest::addColumn<int>("batches");
    QTest::newRow("whole batches go") << 250 << 12;
    QTest::newRow("a batch is cut") << 300 << 7;
    QTest::newRow("one batch above the bound") << 5000 << 1;
}

void Test_batch_mailbox::drop_is_reported_once_per_spell()
{
    Sink sink;
    Batch_mailbox mailbox(nullptr, &sink, 100);
    // Behind twice in a row: one spell, one report.
    mailbox.put(samples(1, 300));
    mailbox.deliver();
    mailbox.put(samples(301, 600));
    mailbox.deliver();
    QCOMPARE(sink.reports.size(), 1);
    QCOMPARE(sink.reports.first().second, qint64(200));
    // Caught up, then behind again: a new spell is reported again.
    mailbox.put(samples(601, 650));
    mailbox.deliver();
    mailbox.put(samples(651, 900));
    mailbox.deliver();
    QCOMPARE(sink.reports.size(), 2);
    QCOMPARE(sink.reports.last().second, qint64(150));
    QCOMPARE(sink.counters.last(), quint64(900));
    // The deliveries posted meanwhile find nothing more to hand over.
    QCoreApplication::processEvents();
    QCOMPARE(sink.counters.size(), 100 + 100 + 50 + 100);
}

void Test_batch_mailbox::keeps_an_acquisitions_end()
{
    Sink sink;
    Batch_mailbox mailbox(nullptr, &sink, 100);
    mailbox.put(samples(1, 80, true));
    mailbox.put(Sample_batch()); // nothing, not even an end: never handed over
    mailbox.put(samples(1, 500));
    QTRY_COMPARE_WITH_TIMEOUT(sink.counters.size(), 100, Event_wait::ms);
    QCOMPARE(sink.ends, 1);
    QCOMPARE(sink.counters, counters_from(401, 500));
}

void Test_batch_mailbox::hands_over_across_threads()
{
    // A producer that never waits, a receiver that takes what it finds: every sample either
    // arrives, in order, or is counted as dropped.
    Sink sink;
    Batch_mailbox mailbox(nullptr, &sink, 20'000);
    const int batches = 2000;
    const int size = 100;
    std::atomic<bool> done {false};
    std::thread producer([&] {
        for (int b = 0; b < batches; ++b)
            mailbox.put(samples(quint64(b) * size + 1, quint64(b + 1) * size));
        done = true;
    });
    while (!done) {
        QCoreApplication::processEvents();
        QThread::usleep(200);
    }
    producer.join();
    QTRY_COMPARE_WITH_TIMEOUT(quint64(sink.counters.isEmpty() ? 0 : sink.counters.last()),
        quint64(batches) * size, Event_wait::ms);
    for (int i = 1; i < sink.counters.size(); ++i)
        QVERIFY(sink.counters[i] > sink.counters[i - 1]);
    QVERIFY(sink.columns_agree);
    QCOMPARE(sink.counters.size() + mailbox.dropped_samples(), qint64(batches) * size);
}

QTEST_GUILESS_MAIN(Test_batch_mailbox)
#include "test_batch_mailbox.moc"
