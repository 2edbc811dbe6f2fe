// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/batch_sink.h"
#include "tests/link/unit_link.h"

#include "tests/support/event_waits.h"
#include <QDateTime>
#include <QtTest>

namespace {

// Checks the Sample_batch records a Dcct_thread publishes while it talks to a unit whose answers
// and sample lines the test writes itself. Each test connects, attaches a Batch_collector, sends
// numbered lines through the peer and waits until the collector has counted them. The time base is
// the main subject: it may come from the acknowledged start, from the owner, or from counting back
// when the unit was already running. Where it comes from the clock, it is checked against readings
// of this function taken around the event.
double now_seconds()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

// Every batch the thread publishes, in the test's thread.
class Batch_collector : public QObject, public Batch_sink
{
public:
    explicit Batch_collector(Dcct_thread *thread) { connect_sink(thread, this, this); }
    void take_batch(const Sample_batch &batch) override
    {
        // The two checks are independent, as a batch that ends an acquisition may also carry its
        // last samples. Empty batches are not kept, so first() and last() of a kept batch have
        // something to return.
        if (batch.acquisition_ended)
            ++ends;
        if (!batch.isEmpty())
            batches.append(batch);
    }
    // Tests wait on this sum because how the lines are split into batches depends on timing.
    int samples() const
    {
        int n = 0;
        for (const Sample_batch &b : batches)
            n += b.size();
        return n;
    }
    QList<Sample_batch> batches;
    int ends = 0;
};

bool start_streaming(Unit_link &link)
{
    // The frequency is only queried, so it is whatever the unit was told to answer. The wait is
    // for exactly one start report, so starts must be empty beforehand.
    link.thread->enqueue_command(Command_id::query_frequency);
    link.thread->enqueue_command(Command_id::set_print, QStringLiteral("ON"));
    link.thread->enqueue_command(Command_id::set_acquisition, QStringLiteral("ON"));
    return QTest::qWaitFor([&] { return link.recorder->starts.size() == 1; }, wait_ms)
        && link.recorder->starts.first().acquiring;
}

bool stop_streaming(Unit_link &link)
{
    link.thread->enqueue_command(Command_id::set_acquisition, QStringLiteral("OFF"));
    // The batch that marks the end may reach a collector after this returns; wait for its ends
    // count as well.
    return QTest::qWaitFor([&] { return !link.thread->snapshot().acquiring; }, wait_ms);
}

// Builds one line per counter: lines(1, 2, " 00 1") gives "1 00 1" and "2 00 1", each closed by a
// carriage return. The rest must bring its own leading space.
QByteArray lines(int first, int last, const QByteArray &rest)
{
    QByteArray text;
    for (int n = first; n <= last; ++n)
        text += QByteArray::number(n) + rest + "\r";
    return text;
}

} // namespace

class Test_sample_batch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { register_sample_batch_metatype(); }
    void batches_carry_every_sample_with_its_channels();
    void time_base_is_the_acknowledged_start();
    void time_base_set_by_the_owner_is_shared_until_the_stop();
    void unit_found_acquiring_dates_counter_zero_back();
    void unusable_frequency_counts_samples();
};

void Test_sample_batch::batches_carry_every_sample_with_its_channels()
{
    Unit_link link;
    // Head and ADC temperature (status bits 18 and 19).
    link.unit.answer("status:?", "20C0000\r");
    link.unit.answer("STATUS:?", "20C0000\r");
    QVERIFY(link.start_greeted());
    Batch_collector sink(link.thread.get());
    QVERIFY(start_streaming(link));
    QCOMPARE(link.thread->snapshot().acq_type, 5u);

    link.peer.send(lines(1, 7, " 40 2.5 30.1 25.2") + lines(8, 8, " 01 -3 31 26"));
    QTRY_COMPARE_WITH_TIMEOUT(sink.samples(), 8, wait_ms);
    QList<quint64> counters;
    for (const Sample_batch &b : sink.batches) {
        QCOMPARE(b.unit, link.thread.get());
        QCOMPARE(b.unit_name, QString("Bench 1"));
        QCOMPARE(b.frequency, 10.0);
        QCOMPARE(b.acq_type, 5u);
        QCOMPARE(b.time.size(), b.size());
        QCOMPARE(b.seconds.size(), b.size());
        QCOMPARE(b.current.size(), b.size());
        QCOMPARE(b.status.size(), b.size());
        QCOMPARE(b.head_temp.size(), b.size());
        QCOMPARE(b.adc_temp.size(), b.size());
        QVERIFY(b.ext_temp.isEmpty());
        for (int i = 0; i < b.size(); ++i) {
            counters.append(b.counter[i]);
            QCOMPARE(b.time[i], b.time_base + b.counter[i] / 10.0);
            QCOMPARE(b.seconds[i], b.counter[i] == 1 ? 0.0 : b.counter[i] / 10.0);
        }
    }
    QCOMPARE(counters, (QList<quint64> {1, 2, 3, 4, 5, 6, 7, 8}));
    const Sample_batch &last = sink.batches.last();
    QCOMPARE(last.current.last(), -3.0);
    QCOMPARE(last.head_temp.last(), 31.0);
    QCOMPARE(last.adc_temp.last(), 26.0);
    QCOMPARE(last.status.last(), quint8(0x01));
    QCOMPARE(sink.batches.first().status.first(), quint8(0x40));
    QCOMPARE(sink.batches.first().head_temp.first(), 30.1);
}

void Test_sample_batch::time_base_is_the_acknowledged_start()
{
    Unit_link link;
    QVERIFY(link.start_greeted());
    Batch_collector sink(link.thread.get());
    const double before = now_seconds();
    QVERIFY(start_streaming(link));
    const double after = now_seconds();
    // Counters far from 0: the base is still the start, not the arrival less the counter.
    link.peer.send(lines(500, 505, " 00 1"));
    QTRY_COMPARE_WITH_TIMEOUT(sink.samples(), 6, wait_ms);
    for (const Sample_batch &b : sink.batches) {
        QVERIFY2(b.time_base >= before - 0.001 && b.time_base <= after + 0.001,
            qPrintable(QString::number(b.time_base - before)));
        QCOMPARE(b.time_base, sink.batches.first().time_base);
    }
}

void Test_sample_batch::time_base_set_by_the_owner_is_shared_until_the_stop()
{
    Unit_link link;
    QVERIFY(link.start_greeted());
    Batch_collector sink(link.thread.get());
    const double shared = 1.5e9 + 0.25;
    link.thread->set_time_base(shared);
    QVERIFY(start_streaming(link));
    link.peer.send(lines(1, 4, " 00 1"));
    QTRY_COMPARE_WITH_TIMEOUT(sink.samples(), 4, wait_ms);
    for (const Sample_batch &b : sink.batches) {
        QCOMPARE(b.time_base, shared);
        for (int i = 0; i < b.size(); ++i)
            QCOMPARE(b.time[i], shared + b.counter[i] / 10.0);
    }
    // Changed while running: the samples filed from then on take the new base.
    link.thread->set_time_base(shared + 100);
    link.peer.send(lines(5, 5, " 00 1"));
    QTRY_COMPARE_WITH_TIMEOUT(sink.samples(), 5, wait_ms);
    QCOMPARE(sink.batches.last().time.last(), shared + 100 + 0.5);

    // The next acquisition has its own base again, and a number of its own.
    const quint64 first_acquisition = sink.batches.first().acquisition;
    QVERIFY(stop_streaming(link));
    QTRY_COMPARE_WITH_TIMEOUT(sink.ends, 1, Event_wait::ms);
    sink.batches.clear();
    link.recorder->starts.clear();
    const double before = now_seconds();
    QVERIFY(start_streaming(link));
    link.peer.send(lines(1, 2, " 00 1"));
    QTRY_COMPARE_WITH_TIMEOUT(sink.samples(), 2, wait_ms);
    QVERIFY(sink.batches.first().time_base >= before - 0.001);
    QVERIFY(sink.batches.first().acquisition != first_acquisition);
}

void Test_sample_batch::unit_found_acquiring_dates_counter_zero_back()
{
    Unit_link link;
    // Acquiring and printing when the link comes up.
    link.unit.answer("STATUS:?", "2100001\r");
    link.unit.answer("status:?", "2100001\r");
    link.start();
    Batch_collector sink(link.thread.get());
    QTRY_COMPARE_WITH_TIMEOUT(link.recorder->found_acquiring.size(), 1, wait_ms);
    const double before = now_seconds();
    link.peer.send(lines(1000, 1003, " 00 1"));
    QTRY_COMPARE_WITH_TIMEOUT(sink.samples(), 4, wait_ms);
    const double after = now_seconds();
    const Sample_batch &b = sink.batches.first();
    // Counter 1000 at 10 Hz arrived 100 s after counter 0.
    QVERIFY2(b.time_base >= before - 100 - 0.001 && b.time_base <= after - 100 + 0.001,
        qPrintable(QString::number(b.time_base - (before - 100))));
    QCOMPARE(b.time.first(), b.time_base + 100.0);
}

void Test_sample_batch::unusable_frequency_counts_samples()
{
    Unit_link link;
    link.unit.answer("freq:?", "0\r");
    QVERIFY(link.start_greeted());
    Batch_collector sink(link.thread.get());
    QVERIFY(start_streaming(link));
    link.peer.send(lines(3, 4, " 00 1"));
    QTRY_COMPARE_WITH_TIMEOUT(sink.samples(), 2, wait_ms);
    const Sample_batch &b = sink.batches.first();
    QCOMPARE(b.frequency, 0.0);
    QCOMPARE(b.time.first(), b.time_base + 3.0);
    QVERIFY(std::isfinite(b.time.first()));
}

QTEST_MAIN(Test_sample_batch)
#include "test_sample_batch.moc"
