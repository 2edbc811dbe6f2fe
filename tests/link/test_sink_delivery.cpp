// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/batch_sink.h"
#include "link/dcct_thread.h"
#include "tests/link/sim_process.h"
#include "tests/link/thread_recorder.h"
#include "tests/support/event_waits.h"

#include <QThread>
#include <QtTest>

#include <atomic>
#include <mutex>
#include <vector>

namespace {

// A sink on a thread of its own that keeps every counter it is handed. It can be made slow
// (a pause per batch) or stopped outright until released.
class Counting_sink : public QObject, public Batch_sink
{
public:
    void take_batch(const Sample_batch &batch) override
    {
        while (stopped)
            QThread::msleep(1);
        if (pause_ms > 0)
            QThread::msleep(pause_ms);
        std::lock_guard<std::mutex> lock(mutex);
        counters.insert(counters.end(), batch.counter.cbegin(), batch.counter.cend());
        taken = qint64(counters.size());
    }
    void batches_dropped(const Dcct_thread *, const QString &, qint64 samples) override
    {
        dropped += samples;
        ++drop_reports;
    }
    std::vector<quint64> counters_so_far() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return counters;
    }

    int pause_ms = 0;
    std::atomic<bool> stopped {false};
    std::atomic<qint64> taken {0};
    std::atomic<qint64> dropped {0};
    std::atomic<int> drop_reports {0};

private:
    mutable std::mutex mutex;
    std::vector<quint64> counters;
};

// Runs a sink's deliveries on a thread other than the test's.
struct Sink_thread
{
    Sink_thread()
    {
        sink.moveToThread(&thread);
        thread.start();
    }
    ~Sink_thread()
    {
        sink.stopped = false;
        thread.quit();
        thread.wait();
    }
    QThread thread;
    Counting_sink sink;
};

bool counts_from_one(const std::vector<quint64> &counters)
{
    for (std::size_t i = 0; i < counters.size(); ++i)
        if (counters[i] != quint64(i) + 1)
            return false;
    return true;
}

bool strictly_rising(const std::vector<quint64> &counters)
{
    for (std::size_t i = 1; i < counters.size(); ++i)
        if (counters[i] <= counters[i - 1])
            return false;
    return true;
}

// The simulator streaming to a link at a high rate once start() has been called.
class Streaming_unit
{
public:
    bool open()
    {
        if (!sim.start({"--port", "0", "--first-address", "127.0.14.1"}) || sim.units.isEmpty())
            return false;
        const Sim_process::Unit &unit = sim.units.first();
        thread = std::make_unique<Dcct_thread>(Link_address::ethernet(unit.address, unit.port), 20);
        recorder = std::make_unique<Thread_recorder>(thread.get());
        return true;
    }
    bool start()
    {
        thread->start();
        if (!QTest::qWaitFor([&] { return recorder->greeted(); }, Event_wait::ms))
            return false;
        thread->enqueue_command(Command_id::set_frequency, QStringLiteral("100000"));
        thread->enqueue_command(Command_id::query_frequency);
        thread->enqueue_command(Command_id::set_print, QStringLiteral("ON"));
        thread->enqueue_command(Command_id::set_acquisition, QStringLiteral("ON"));
        return QTest::qWaitFor([&] { return !recorder->starts.isEmpty(); }, Event_wait::ms)
            && recorder->starts.last().acquiring;
    }
    ~Streaming_unit()
    {
        if (thread) {
            thread->quit();
            thread->wait();
        }
    }

    Sim_process sim;
    std::unique_ptr<Dcct_thread> thread;
    std::unique_ptr<Thread_recorder> recorder;
};

constexpr qint64 sink_bound = 20000;
// What may be published beyond a full lossless sink's bound: the batch being filed when it
// filled (at most a full batch, plus one read's lines).
constexpr qint64 beyond_bound = 64 * 1024 + 256 * 1024 / 4;

} // namespace

class Test_sink_delivery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { register_sample_batch_metatype(); }
    void two_lossless_sinks_both_get_every_sample();
    void slow_sink_that_may_drop_never_holds_the_link_back();
};

void Test_sink_delivery::two_lossless_sinks_both_get_every_sample()
{
    Streaming_unit unit;
    QVERIFY(unit.open());
    Sink_thread fast;
    Sink_thread slow;
    slow.sink.pause_ms = 40;
    connect_sink(unit.thread.get(), &fast.sink, &fast.sink, sink_bound, Sink_delivery::lossless);
    connect_sink(unit.thread.get(), &slow.sink, &slow.sink, sink_bound, Sink_delivery::lossless);
    QVERIFY(unit.start());

    // The slow sink holds the link back: the fast one never gets more than the slow one has
    // taken plus what may wait for it. Read the fast one first: what it had then was published
    // before the slow one's count is read.
    const qint64 wanted = 200000;
    QElapsedTimer waited;
    waited.start();
    while (slow.sink.taken < wanted && waited.elapsed() < Event_wait::ms) {
        const qint64 fast_had = fast.sink.taken;
        const qint64 slow_had = slow.sink.taken;
        QVERIFY2(fast_had <= slow_had + sink_bound + beyond_bound,
            qPrintable(QStringLiteral("fast %1, slow %2").arg(fast_had).arg(slow_had)));
        QTest::qWait(20);
    }
    QVERIFY(slow.sink.taken >= wanted);

    const std::vector<quint64> fast_counters = fast.sink.counters_so_far();
    const std::vector<quint64> slow_counters = slow.sink.counters_so_far();
    QVERIFY(counts_from_one(fast_counters));
    QVERIFY(counts_from_one(slow_counters));
    QCOMPARE(fast.sink.drop_reports.load(), 0);
    QCOMPARE(slow.sink.drop_reports.load(), 0);
}

void Test_sink_delivery::slow_sink_that_may_drop_never_holds_the_link_back()
{
    Streaming_unit unit;
    QVERIFY(unit.open());
    Sink_thread lossless;
    Sink_thread stuck;
    stuck.sink.stopped = true;
    connect_sink(
        unit.thread.get(), &lossless.sink, &lossless.sink, sink_bound, Sink_delivery::lossless);
    connect_sink(unit.thread.get(), &stuck.sink, &stuck.sink, 1000, Sink_delivery::may_drop);
    QVERIFY(unit.start());

    // The stuck sink takes nothing, yet the link goes on: far more than its bound, and than
    // the lossless sink's, flows past it.
    const qint64 wanted = 200000;
    QTRY_VERIFY_WITH_TIMEOUT(lossless.sink.taken >= wanted, Event_wait::ms);
    QCOMPARE(stuck.sink.taken.load(), 0);
    stuck.sink.stopped = false;
    // Once it runs again it has heard of its loss, and what it gets is in order, past a gap of
    // most of what went by meanwhile.
    QTRY_VERIFY_WITH_TIMEOUT(stuck.sink.taken > 1, Event_wait::ms);
    QCOMPARE(stuck.sink.drop_reports.load(), 1);
    QVERIFY(stuck.sink.dropped > 0);
    const std::vector<quint64> stuck_counters = stuck.sink.counters_so_far();
    QVERIFY(strictly_rising(stuck_counters));
    QVERIFY(stuck_counters.back() - quint64(stuck_counters.size()) >= quint64(wanted / 2));
    QVERIFY(counts_from_one(lossless.sink.counters_so_far()));
}

QTEST_GUILESS_MAIN(Test_sink_delivery)
#include "test_sink_delivery.moc"
