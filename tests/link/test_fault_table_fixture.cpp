// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/link/test_fault_table_fixture.h"
#include "tests/support/event_waits.h"

#include <QtTest>

#include <cmath>

namespace {
// Longest time a wait here may take before it fails. The waits return as soon as their condition
// holds, so a large value costs nothing in a passing run.
constexpr int wait_ms = Event_wait::ms;
// Handed to every link, and also the measure of the settling waits: wait_idle() adds 2 periods (40
// ms), stop_acquisition() adds 4 (80 ms).
constexpr int period_ms = 20;

int next_address_block()
{
    static int block = 0;
    return 100 + block++;
}
} // namespace

Link_events::Link_events(Dcct_thread *thread)
{
    const auto record = [this](Event::Kind kind) {
        return [this, kind](const Dcct_data &d) {
            events.append({kind, d, Connection_code::closed, false, Sample_batch()});
        };
    };
    connect(
        thread, &Dcct_thread::status_updated, this, record(Event::status), Qt::QueuedConnection);
    connect(
        thread, &Dcct_thread::samples_published, this,
        [this](const Sample_batch &published) {
            // Copied before it is read, so the thread sanitizer sees this thread ordered after
            // the link's writes (it does not see Qt's event queue).
            // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
            const Sample_batch batch = published;
            if (!batch.isEmpty())
                events.append({Event::data, Dcct_data(), Connection_code::closed, false, batch});
        },
        Qt::QueuedConnection);
    connect(thread, &Dcct_thread::file_read, this, record(Event::file), Qt::QueuedConnection);
    connect(thread, &Dcct_thread::korvex_start_acquire, this, record(Event::start),
        Qt::QueuedConnection);
    connect(thread, &Dcct_thread::korvex_is_acquiring, this, record(Event::found_acquiring),
        Qt::QueuedConnection);
    connect(
        thread, &Dcct_thread::connection_changed, this,
        [this](Connection_code code, bool connected) {
            events.append({Event::connection, Dcct_data(), code, connected, Sample_batch()});
        },
        Qt::QueuedConnection);
}

QList<QPair<Connection_code, bool>> Link_events::connections() const
{
    QList<QPair<Connection_code, bool>> reports;
    for (const Event &e : events) {
        if (e.kind == Event::connection && e.code != Connection_code::timeout)
            reports.append({e.code, e.connected});
    }
    return reports;
}

// A "-" stands in the version until the unit has answered. The whole history is searched, so this
// stays true after a later loss; only the new recorder made by reconnect() starts over.
bool Link_events::greeted() const
{
    for (const Event &e : events) {
        if (e.kind == Event::status && e.record.korvex_f_ver != QLatin1String("-"))
            return true;
    }
    return false;
}

// The list is never cleared, so callers that wait for something new take the count beforehand and
// compare.
int Link_events::count(Event::Kind kind) const
{
    int n = 0;
    for (const Event &e : events)
        n += e.kind == kind;
    return n;
}

int Link_events::first_loss() const
{
    for (int i = 0; i < events.size(); ++i) {
        const Event &e = events[i];
        if (e.kind == Event::connection && !e.connected)
            return i;
    }
    return -1;
}

QList<qint64> Link_events::counters() const
{
    QList<qint64> all;
    for (const Event &e : events) {
        for (const quint64 counter : e.batch.counter)
            all.append(qint64(counter));
    }
    return all;
}

QList<Dcct_data> Link_events::files() const
{
    QList<Dcct_data> read;
    for (const Event &e : events) {
        if (e.kind == Event::file)
            read.append(e.record);
    }
    return read;
}

// The simulator must be up first, because reconnect() takes each unit's address or link path from
// sim.units. On false no link has been made, and thread() or events() would then throw from at().
bool Fault_link::start(const QStringList &sim_arguments, bool over_tcp, int timeout, int units)
{
    tcp = over_tcp;
    reply_timeout = timeout;
    QStringList arguments = sim_arguments;
    arguments << "--control"
              << "--units" << QString::number(units);
    if (tcp)
        arguments << "--port"
                  << "0"
                  << "--first-address" << QStringLiteral("127.0.%1.1").arg(next_address_block());
    else
        arguments << "--serial"
                  << "--serial-link" << sim.temporary_path("korvex-");
    if (!sim.start(arguments) || sim.units.size() != units)
        return false;
    for (int unit = 0; unit < units; ++unit) {
        threads.emplace_back();
        recorders.emplace_back();
        reconnect(unit);
    }
    return true;
}

// The old thread is ended and joined before its recorder and then the thread object go. The new
// recorder is attached and the time-out set before start(), so the first report cannot be missed
// and the running thread sees the right time-out.
void Fault_link::reconnect(int unit)
{
    std::unique_ptr<Dcct_thread> &slot = threads.at(size_t(unit));
    if (slot) {
        slot->quit();
        slot->wait();
    }
    const Sim_process::Unit &where = sim.units.at(unit);
    recorders.at(size_t(unit)).reset();
    slot = std::make_unique<Dcct_thread>(
        tcp ? Link_address::ethernet(where.address, where.port) : Link_address::serial(where.link),
        period_ms);
    slot->reply_timeout = reply_timeout;
    recorders.at(size_t(unit)) = std::make_unique<Link_events>(slot.get());
    slot->start();
}

// The thread objects stay, so snapshot() can still be called afterwards. The destructor runs this
// before the members go, so no link is running when its recorder is destroyed.
void Fault_link::stop_all()
{
    for (auto &thread : threads) {
        if (thread) {
            thread->quit();
            thread->wait();
        }
    }
    // Reports queued before the threads ended are delivered now, while the recorders still exist.
    QCoreApplication::processEvents();
}

// The version can be in while later requests of the greeting are still queued, hence the second
// wait. It is skipped if the first one fails.
bool Fault_link::wait_greeted(int unit)
{
    return QTest::qWaitFor([&] { return events(unit).greeted(); }, wait_ms) && wait_idle(unit);
}

bool Fault_link::wait_idle(int unit)
{
    const bool idle = QTest::qWaitFor([&] { return thread(unit).all_performed(); }, wait_ms);
    // An empty command queue does not mean that the reports have arrived. Running the event loop
    // for two more periods lets the recorder catch up.
    QTest::qWait(2 * period_ms);
    return idle;
}

// The frequency is set and read back before acquisition is switched on, because counters() relies
// on the frequency in each record.
bool Fault_link::start_acquisition(int frequency, int unit)
{
    Dcct_thread &link = thread(unit);
    // Counted before anything is queued, so that the start of an earlier run is not taken for this
    // one.
    const int starts = events(unit).count(Link_events::Event::start);
    link.enqueue_command(Command_id::set_frequency, QString::number(frequency));
    link.enqueue_command(Command_id::query_status);
    link.enqueue_command(Command_id::query_frequency);
    link.enqueue_command(Command_id::set_print, QStringLiteral("ON"));
    link.enqueue_command(Command_id::set_acquisition, QStringLiteral("ON"));
    return QTest::qWaitFor(
               [&] { return events(unit).count(Link_events::Event::start) > starts; }, wait_ms)
        && link.snapshot().acquiring;
}

bool Fault_link::stop_acquisition(int unit)
{
    thread(unit).enqueue_command(Command_id::set_acquisition, QStringLiteral("OFF"));
    const bool stopped
        = QTest::qWaitFor([&] { return !thread(unit).snapshot().acquiring; }, wait_ms);
    // Buffers published around the stop are still on their way; without this pause a caller could
    // read counters() too early.
    QTest::qWait(4 * period_ms);
    return stopped;
}

bool Fault_link::wait_buffers(int more, int unit)
{
    // Relative to what is recorded now: with 3 buffers recorded and 5 more wanted, the wait ends
    // at 8.
    const int target = events(unit).count(Link_events::Event::data) + more;
    return QTest::qWaitFor(
        [&] { return events(unit).count(Link_events::Event::data) >= target; }, wait_ms);
}

// The unit's index goes in front of the fault, for example "0 late 1500 1".
bool Fault_link::order(int unit, const QByteArray &fault)
{
    return sim.order(QByteArray::number(unit) + ' ' + fault);
}

// Each step is judged against the counter actually before it, so one lost sample costs one
// allowance, not one for every sample after it. With one single gap allowed, 1 2 4 5 passes, while
// 1 2 4 5 7 gives "counter 7 follows 5".
QString counter_faults(const QList<qint64> &counters, int restarts_allowed, int single_gaps_allowed)
{
    if (counters.isEmpty())
        return QStringLiteral("no sample filed");
    if (counters.first() != 1)
        return QStringLiteral("the first counter is %1").arg(counters.first());
    for (int i = 1; i < counters.size(); ++i) {
        const qint64 expected = counters[i - 1] + 1;
        if (counters[i] == expected)
            continue;
        // The allowance is the second operand, so it is used up only when the counter really is 1;
        // the same holds for the gap below.
        if (counters[i] == 1 && restarts_allowed-- > 0)
            continue;
        if (counters[i] == expected + 1 && single_gaps_allowed-- > 0)
            continue;
        return QStringLiteral("counter %1 follows %2 (sample %3 of %4)")
            .arg(counters[i])
            .arg(counters[i - 1])
            .arg(i)
            .arg(counters.size());
    }
    return QString();
}
