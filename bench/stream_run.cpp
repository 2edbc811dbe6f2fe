// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/stream_run.h"
#include "bench/event_waits.h"

#include "bench/sim_launcher.h"
#include "link/dcct_thread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>

#include <pthread.h>
#include <time.h>

#include <atomic>
#include <cmath>
#include <functional>

namespace {

// CPU seconds of a running thread, to the nanosecond (/proc counts in 10 ms ticks, too coarse
// at low rates).
double thread_cpu_seconds(pthread_t thread)
{
    clockid_t clock = 0;
    timespec used {};
    if (::pthread_getcpuclockid(thread, &clock) != 0 || ::clock_gettime(clock, &used) != 0)
        return -1.0;
    return double(used.tv_sec) + double(used.tv_nsec) * 1e-9;
}

// Checks the counters of the published samples for gaps and repeats as they come.
class Counter_check
{
public:
    void take(const Sample_batch &batch)
    {
        for (const quint64 sample_counter : batch.counter) {
            const qint64 counter = qint64(sample_counter);
            // After 5, counter 8 adds 2 to gaps; a late 6 then counts as a repeat, last stays 8
            // and the gap is not taken back.
            if (counter <= last)
                ++repeats;
            else if (counter != last + 1)
                gaps += counter - last - 1;
            last = std::max(last, counter);
            ++filed;
        }
    }

    // Starting from 0 makes 1 the first expected counter: a stream that begins at 3 has a gap of
    // 2.
    qint64 last = 0;
    qint64 filed = 0;
    qint64 gaps = 0;
    qint64 repeats = 0;
};

} // namespace

Stream_figures run_stream(
    const QString &address, const QString &port, qint64 sim_pid, int rate_hz, double seconds)
{
    Stream_figures figures;
    figures.rate_hz = rate_hz;
    Dcct_thread thread(Link_address::ethernet(address, port), 80);
    // The first report comes from the worker itself: learn which thread that is.
    std::atomic<bool> receiver_known {false};
    pthread_t receiver {};
    QObject::connect(
        &thread, &Dcct_thread::connection_changed, &thread,
        [&](Connection_code, bool) {
            if (!receiver_known.exchange(true))
                receiver = ::pthread_self();
        },
        Qt::DirectConnection);
    Counter_check check;
    bool start_reported = false;
    bool accepted = false;
    QObject context;
    QObject::connect(
        &thread, &Dcct_thread::samples_published, &context,
        [&](const Sample_batch &batch) { check.take(batch); }, Qt::QueuedConnection);
    QObject::connect(
        &thread, &Dcct_thread::korvex_start_acquire, &context,
        [&](const Dcct_data &d) {
            start_reported = true;
            accepted = d.acquiring;
        },
        Qt::QueuedConnection);
    thread.start();
    if (!wait_for([&] { return thread.is_connected.load() && receiver_known; }, 10000))
        return figures;
    thread.enqueue_command(Command_id::set_frequency, QString::number(rate_hz));
    thread.enqueue_command(Command_id::set_acq_type, QStringLiteral("111"));
    thread.enqueue_command(Command_id::query_status);
    thread.enqueue_command(Command_id::query_frequency);
    thread.enqueue_command(Command_id::set_print, QStringLiteral("ON"));
    thread.enqueue_command(Command_id::set_acquisition, QStringLiteral("ON"));
    if (!wait_for([&] { return start_reported; }, 10000) || !accepted)
        return figures;
    figures.started = true;

    QElapsedTimer streaming;
    streaming.start();
    const double receiver_start = thread_cpu_seconds(receiver);
    const double sim_start = process_cpu_seconds(sim_pid);
    run_events_for(int(seconds * 1000));
    const double receiver_cpu = thread_cpu_seconds(receiver) - receiver_start;
    const double sim_cpu = process_cpu_seconds(sim_pid) - sim_start;
    figures.seconds = streaming.elapsed() / 1000.0;
    const qint64 filed_while_measured = check.filed;

    thread.enqueue_command(Command_id::set_acquisition, QStringLiteral("OFF"));
    wait_for([&] { return !thread.snapshot().acquiring; }, 10000);
    run_events_for(200);
    thread.enqueue_command(Command_id::set_print, QStringLiteral("OFF"));
    run_events_for(200);
    thread.quit();
    thread.wait();

    figures.sent = check.last;
    figures.filed = check.filed;
    figures.gaps = check.gaps;
    figures.repeats = check.repeats;
    figures.receiver_cpu_per_second = receiver_cpu / figures.seconds;
    figures.sim_cpu_per_second = sim_cpu / figures.seconds;
    figures.receiver_ns_per_line
        = filed_while_measured > 0 ? receiver_cpu * 1e9 / double(filed_while_measured) : 0.0;
    return figures;
}

// Sets no rate of its own, so the stream comes at the rate the unit already has, here the one left
// by run_stream().
QByteArray capture_stream(const QString &address, const QString &port, double seconds)
{
    QTcpSocket socket;
    socket.connectToHost(address, port.toUShort());
    if (!socket.waitForConnected(5000))
        return {};
    socket.write("print:ON\racq:ON\r");
    QByteArray bytes;
    QElapsedTimer capturing;
    capturing.start();
    // The capture also ends early when nothing arrives for a second.
    while (capturing.elapsed() < seconds * 1000 && socket.waitForReadyRead(1000))
        bytes += socket.readAll();
    socket.write("acq:OFF\rprint:OFF\r");
    socket.waitForBytesWritten(1000);
    socket.waitForReadyRead(200);
    socket.disconnectFromHost();
    // Only whole sample lines: drop the replies and the line cut at the end.
    bytes = bytes.mid(bytes.indexOf("ACK\r", bytes.indexOf("ACK\r") + 1) + 4);
    // A cut "1 2\r3 4\r5" becomes "1 2\r3 4\r"; without any '\r', lastIndexOf() gives -1 and the
    // result is empty.
    return bytes.left(bytes.lastIndexOf('\r') + 1);
}
