// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/soak_unit.h"

#include "link/dcct_thread.h"

#include <QCoreApplication>
#include <QTimer>
#include <QtTest/QTest>

#include <cmath>

namespace {
// Keeps one unit's link streaming through hang-ups and accounts for the sample counters that
// arrive. open_link() makes a Dcct_thread whose signals are queued to this object; on_status()
// configures the unit once, and on_data() hands the counters to file_counter(). A lost link leads
// through on_connection() to discard_link() and, after a delay, to a new open_link(). Faults have
// to be declared before their effects arrive, because an undeclared one is recorded as an anomaly.
constexpr int period_ms = 80; // as the main window runs its links
// A pseudo-terminal is renewed behind its link after a hang-up; TCP takes the
// next client at once.
constexpr int reconnect_delay_ms = 400;
} // namespace

Soak_unit::Soak_unit(
    int index, bool tcp, QString address, QString port, QString link, int rate_hz, QObject *parent)
    : QObject(parent), index(index), tcp(tcp), address(std::move(address)), port(std::move(port)),
      link(std::move(link)), rate_hz(rate_hz)
{ }

Soak_unit::~Soak_unit()
{
    if (thread) {
        // Signals are cut first, so nothing the thread reports while it quits reaches this object
        // during its destruction.
        disconnect(thread, nullptr, this, nullptr);
        delete thread; // quits and waits
    }
}

void Soak_unit::start()
{
    open_link();
}

void Soak_unit::open_link()
{
    thread = new Dcct_thread(
        tcp ? Link_address::ethernet(address, port) : Link_address::serial(link), period_ms);
    // Queued connections run the handlers in this object's own thread, so the flags and counts
    // need no lock.
    connect(thread, &Dcct_thread::connection_changed, this, &Soak_unit::on_connection,
        Qt::QueuedConnection);
    connect(
        thread, &Dcct_thread::status_updated, this, &Soak_unit::on_status, Qt::QueuedConnection);
    connect(thread, &Dcct_thread::korvex_is_acquiring, this, &Soak_unit::on_found_acquiring,
        Qt::QueuedConnection);
    connect(thread, &Dcct_thread::korvex_start_acquire, this, &Soak_unit::on_started,
        Qt::QueuedConnection);
    connect(
        thread, &Dcct_thread::samples_published, this, &Soak_unit::on_data, Qt::QueuedConnection);
    first_of_connection = true;
    thread->start();
}

void Soak_unit::discard_link()
{
    if (!thread)
        return;
    Dcct_thread *old = thread;
    thread = nullptr;
    streaming = false;
    disconnect(old, nullptr, this, nullptr);
    // The old thread deletes itself when it finishes, so nothing here has to block on it. The
    // isFinished() check covers a thread that ended before this connection was made and whose
    // signal has already passed; a second deleteLater() has no further effect.
    connect(old, &QThread::finished, old, &QObject::deleteLater);
    old->quit();
    if (old->isFinished())
        old->deleteLater();
}

bool Soak_unit::ready_for_fault() const
{
    // After a hang-up, streaming stays false until the next connection delivers a batch, so a new
    // fault is not ordered into an unfinished recovery.
    return thread && streaming && !outage_declared && thread->is_connected;
}

void Soak_unit::declare_hang_up()
{
    outage_declared = true;
}

void Soak_unit::on_connection(Connection_code code, bool connected)
{
    if (connected || code == Connection_code::timeout || !thread)
        return;
    if (!outage_declared)
        anomalies.append(QStringLiteral("unit %1: link lost (code %2) without a declared hang-up")
                             .arg(index)
                             .arg(code_number(code)));
    if (code == Connection_code::network_error || code == Connection_code::serial_not_answering)
        ++counts.greeting_failures;
    discard_link();
    ++counts.reconnections;
    QTimer::singleShot(reconnect_delay_ms, this, [this] {
        if (!thread)
            open_link();
    });
}

void Soak_unit::on_status(const Dcct_data &d)
{
    // The first greeting is through once the version query has been answered.
    if (configured || !thread || d.korvex_f_ver == QLatin1String("-"))
        return;
    // This stays set across reconnections, so later status reports do not set the rate or start
    // the acquisition again.
    configured = true;
    thread->enqueue_command(Command_id::set_frequency, QString::number(rate_hz));
    thread->enqueue_command(Command_id::query_status);
    thread->enqueue_command(Command_id::query_frequency);
    thread->enqueue_command(Command_id::set_print, QStringLiteral("ON"));
    thread->enqueue_command(Command_id::set_acquisition, QStringLiteral("ON"));
}

void Soak_unit::on_found_acquiring(const Dcct_data &)
{
    // A reconnection: the unit acquired on; printing was turned off by the greeting.
    if (thread)
        thread->enqueue_command(Command_id::set_print, QStringLiteral("ON"));
    configured = true;
}

void Soak_unit::on_started(const Dcct_data &d)
{
    if (!d.acquiring)
        anomalies.append(QStringLiteral("unit %1: acquisition start refused").arg(index));
}

void Soak_unit::on_data(const Sample_batch &batch)
{
    // The batch is dropped whole and expected_next stays put, so the next usable batch shows its
    // counters as missing.
    if (!(batch.frequency > 0)) {
        anomalies.append(QStringLiteral("unit %1: buffer without a usable frequency").arg(index));
        return;
    }
    streaming = true;
    for (const quint64 counter : batch.counter)
        file_counter(qint64(counter));
}

void Soak_unit::file_counter(qint64 counter)
{
    ++counts.filed;
    // The first sample after a declared hang-up closes the outage, gap or not.
    const bool after_outage = first_of_connection && outage_declared;
    // Samples of the old connection that arrive after the declaration find this already false, so
    // they do not close the outage.
    first_of_connection = false;
    if (after_outage)
        outage_declared = false;

    // With 101 expected, 151 after an outage adds 50 to missing_in_outages, while 102 with a
    // declared overlong line adds 1. The outage is tested before the overlong line, so a
    // one-sample gap after a hang-up does not use up an overlong declaration.
    if (counter == expected_next) {
    } else if (counter == 1 && restarts_declared > 0) {
        --restarts_declared;
    } else if (counter > expected_next && after_outage) {
        counts.missing_in_outages += counter - expected_next;
    } else if (counter == expected_next + 1 && overlongs_declared > 0) {
        --overlongs_declared;
        counts.missing_in_outages += 1;
    } else if (counter > expected_next) {
        counts.missing_outside += counter - expected_next;
        anomalies.append(QStringLiteral("unit %1: counters %2 to %3 missing")
                             .arg(index)
                             .arg(expected_next)
                             .arg(counter - 1));
    } else {
        ++counts.repeated;
        anomalies.append(QStringLiteral("unit %1: counter %2 filed after %3")
                             .arg(index)
                             .arg(counter)
                             .arg(expected_next - 1));
    }
    // Follows whatever came, even backwards, so one jump makes one anomaly instead of one for each
    // later sample.
    expected_next = counter + 1;
    counts.last_filed = counter;
}

bool Soak_unit::stop_acquisition(int timeout_ms)
{
    if (!thread)
        return false;
    thread->enqueue_command(Command_id::set_acquisition, QStringLiteral("OFF"));
    // qWaitFor() runs the event loop, so on_connection() may discard the thread during the wait;
    // that is why the condition tests it again.
    const bool stopped
        = QTest::qWaitFor([this] { return thread && !thread->snapshot().acquiring; }, timeout_ms);
    QCoreApplication::processEvents();
    return stopped;
}
