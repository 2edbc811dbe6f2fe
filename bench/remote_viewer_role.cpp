// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/remote_viewer_role.h"

#include "app/main_window.h"
#include "bench/baseline_parser.h"
#include "bench/event_waits.h"
#include "bench/percentile.h"
#include "link/dcct_thread.h"
#include "link/sample_batch.h"
#include "settings/viewer_settings.h"
#include "tests/app/window_driver.h"
#include "tests/link/sim_process.h"
#include "tests/support/node_fixture.h"
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <future>
#include <memory>
#include <optional>
#include <qcustomplot.h>
#include <unistd.h>
#include <vector>

using namespace remote_bench;

namespace {

// --- a viewer ---------------------------------------------------------------------------------

// The time the calling thread has waited runnable for a CPU, in ms: with five processes
// drawing on a shared machine a late beat may be the scheduler's, not the viewer's.
double run_queue_ms()
{
    QFile schedstat(QStringLiteral("/proc/thread-self/schedstat"));
    if (!schedstat.open(QIODevice::ReadOnly))
        return 0.0;
    return schedstat.readAll().simplified().split(' ').value(1).toDouble() / 1e6;
}

// The GUI thread's event-loop lag, as bench/gui_stream measures it: how late a 10 ms beat
// comes; and the thread's CPU over the same time.
class Gui_meter
{
public:
    void start()
    {
        heartbeat.setTimerType(Qt::PreciseTimer);
        QObject::connect(&heartbeat, &QTimer::timeout, [this] {
            const double lag = std::max(0.0, beat.nsecsElapsed() / 1e6 - beat_ms);
            lags_ms.push_back(lag);
            const double waited = run_queue_ms();
            if (lag > late_ms) {
                ++late;
                late_for_cpu += waited - waited_before >= lag / 2 ? 1 : 0;
            }
            waited_before = waited;
            beat.restart();
        });
        waited_before = run_queue_ms();
        cpu_start = thread_cpu_now();
        run.start();
        beat.start();
        heartbeat.start(beat_ms);
    }
    void stop()
    {
        heartbeat.stop();
        seconds = run.elapsed() / 1000.0;
        cpu_seconds = thread_cpu_now() - cpu_start;
    }
    QJsonObject figures(int units) const
    {
        return {{"seconds", seconds}, {"lag_p99_ms", percentile(lags_ms, 0.99)},
            {"lag_max_ms", percentile(lags_ms, 1.0)}, {"beats", int(lags_ms.size())},
            {"cpu_per_unit", seconds > 0 ? cpu_seconds / seconds / units : 0.0}, {"late", late},
            {"late_for_cpu", late_for_cpu}};
    }
    static constexpr double late_ms = late_beat_ms;

private:
    static constexpr int beat_ms = 10;
    double waited_before = 0.0;
    int late = 0;
    int late_for_cpu = 0; // late beats that mostly waited runnable for a CPU
    QTimer heartbeat;
    QElapsedTimer beat;
    QElapsedTimer run;
    std::vector<double> lags_ms;
    double cpu_start = 0.0;
    double cpu_seconds = 0.0;
    double seconds = 0.0;
};

// The traces a row's acquisition type gives it: the current and the temperatures it carries.
int traces(MainWindow &window, int row)
{
    const auto *plot = window.findChild<QCustomPlot *>(QStringLiteral("customPlot"));
    int drawn = 0;
    for (int trace = 0; trace < 4; ++trace)
        drawn += plot->graph(4 * row + trace)->dataCount() > 0 ? 1 : 0;
    return drawn;
}

qint64 plotted(MainWindow &window, int row)
{
    return window.findChild<QCustomPlot *>(QStringLiteral("customPlot"))
        ->graph(4 * row)
        ->dataCount();
}

bool all_rows(MainWindow &window, const std::function<bool(int)> &holds)
{
    for (int row = 0; row < window.row_count(); ++row)
        if (!holds(row))
            return false;
    return true;
}

bool acquisition_faces(MainWindow &window, const char *face)
{
    return all_rows(window, [&](int row) {
        return window_driver::button(window, row, Column::acquisition)->text()
            == QLatin1String(face);
    });
}

// Runs the event loop until the plot has taken no point for a while: the last batches drawn.
void wait_for_plot_to_settle(MainWindow &window, int quiet_ms, int longest_ms)
{
    QElapsedTimer waited;
    waited.start();
    std::vector<qint64> before;
    for (;;) {
        std::vector<qint64> now;
        now.reserve(size_t(window.row_count()));
        for (int row = 0; row < window.row_count(); ++row)
            now.push_back(plotted(window, row));
        if (now == before || waited.elapsed() > longest_ms)
            return;
        before = now;
        run_events_for(quiet_ms);
    }
}

// The orders of the program that runs the benchmark come one a line on standard input.
class Orders
{
public:
    Orders() : notifier(STDIN_FILENO, QSocketNotifier::Read)
    {
        QObject::connect(&notifier, &QSocketNotifier::activated, [this] {
            char bytes[256];
            const ssize_t got = ::read(STDIN_FILENO, bytes, sizeof bytes);
            if (got <= 0) {
                notifier.setEnabled(false);
                closed = true;
                return;
            }
            pending.append(bytes, int(got));
            for (int end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1))
                received.push_back(QString::fromUtf8(pending.left(end)));
        });
    }
    // False at once when the program that runs the benchmark has gone.
    bool wait_for(const QString &order, int timeout_ms)
    {
        auto given = [&] {
            return std::find(received.begin(), received.end(), order) != received.end();
        };
        ::wait_for([&] { return given() || closed; }, timeout_ms);
        return given();
    }

private:
    bool closed = false;
    QSocketNotifier notifier;
    QByteArray pending;
    std::vector<QString> received;
};

void say(const QByteArray &line)
{
    std::fputs((line + '\n').constData(), stdout);
    std::fflush(stdout);
}

int fail(const QString &why)
{
    say("failed " + why.toUtf8());
    return 1;
}

// A viewer with the node's units as remote rows, remembered as the operator's would be.

} // namespace

namespace remote_bench {

int remote_viewer(int broker_port, const QStringList &levels, double seconds)
{
    QList<Remembered_unit> rows;
    for (const QString &level : levels) {
        Remembered_unit unit;
        unit.kind = Address_kind::broker;
        unit.host_address = QStringLiteral("127.0.0.1");
        unit.broker_port = broker_port;
        unit.topic_prefix = topic_prefix;
        unit.unit_level = level;
        rows.append(unit);
    }
    Viewer_settings().set_unit_rows(rows);
    Orders orders;
    MainWindow window;
    window.show();
    if (window.row_count() != levels.size())
        return fail(
            QStringLiteral("%1 remote rows of %2").arg(window.row_count()).arg(levels.size()));
    for (int row = 0; row < window.row_count(); ++row)
        if (!window_driver::connect_row(window, row))
            return fail(QStringLiteral("row %1 did not connect").arg(row));
    say("ready");
    // The node is told to acquire by the program that runs the benchmark; the rows follow it.
    if (!orders.wait_for(QStringLiteral("go"), 120000))
        return fail(QStringLiteral("no order to go"));
    QElapsedTimer since_go;
    since_go.start();
    if (!wait_for(
            [&] { return all_rows(window, [&](int row) { return plotted(window, row) > 0; }); },
            60000))
        return fail(QStringLiteral("not every row began its trace"));
    const double traces_after_s = since_go.elapsed() / 1000.0;
    // The rows' buttons follow the node's status, which may come after the first batches.
    double faces_after_s = -1.0;
    QTimer faces;
    QObject::connect(&faces, &QTimer::timeout, [&] {
        if (faces_after_s < 0 && acquisition_faces(window, "STOP ACQ"))
            faces_after_s = since_go.elapsed() / 1000.0;
    });
    faces.start(50);
    Gui_meter meter;
    meter.start();
    run_events_for(int(seconds * 1000));
    meter.stop();
    faces.stop();
    say("measured");
    if (!orders.wait_for(QStringLiteral("report"), 120000))
        return fail(QStringLiteral("no order to report"));
    wait_for([&] { return acquisition_faces(window, "Acquire"); }, 30000);
    wait_for_plot_to_settle(window, 1000, 30000);
    QJsonObject figures = meter.figures(window.row_count());
    figures.insert(QStringLiteral("traces_after_s"), traces_after_s);
    figures.insert(QStringLiteral("faces_after_s"), faces_after_s);
    QJsonArray units;
    for (int row = 0; row < window.row_count(); ++row)
        units.append(QJsonObject {{"level", levels[row]}, {"plotted", plotted(window, row)},
            {"traces", traces(window, row)},
            {"name", window_driver::cell_text(window, row, Column::name)}});
    figures.insert(QStringLiteral("units"), units);
    say("figures " + QJsonDocument(figures).toJson(QJsonDocument::Compact));
    return 0;
}

// A viewer with the units connected directly, started and stopped through its buttons.
int direct_viewer(const QStringList &units, int rate_hz, double seconds)
{
    window_driver::forget_remembered_rows();
    MainWindow window;
    window.show();
    std::vector<std::shared_ptr<qint64>> highest;
    for (const QString &unit : units) {
        const int row = window_driver::add_row(window,
            {false, unit.section(QLatin1Char(':'), 0, 0)}, unit.section(QLatin1Char(':'), 1));
        if (!window_driver::connect_row(window, row))
            return fail(QStringLiteral("%1 did not connect").arg(unit));
        Dcct_thread *thread = window.dcct_threads().at(row);
        thread->enqueue_command(Command_id::set_frequency, QString::number(rate_hz));
        thread->enqueue_command(Command_id::query_status);
        // Counters have no gaps: the highest one received is the samples the unit sent.
        auto counter = std::make_shared<qint64>(0);
        QObject::connect(
            thread, &Dcct_thread::samples_published, &window,
            [counter](const Sample_batch &batch) {
                if (!batch.isEmpty())
                    *counter = std::max(*counter, qint64(batch.counter.last()));
            },
            Qt::QueuedConnection);
        highest.push_back(counter);
    }
    wait_for(
        [&] {
            const QList<Dcct_thread *> threads = window.dcct_threads();
            return std::all_of(threads.begin(), threads.end(),
                [](Dcct_thread *thread) { return thread->queue_length() == 0; });
        },
        10000);
    for (int row = 0; row < window.row_count(); ++row)
        window_driver::button(window, row, Column::acquisition)->click();
    // Measured from the traces' beginning, as the remote viewers are.
    if (!wait_for(
            [&] { return all_rows(window, [&](int row) { return plotted(window, row) > 0; }); },
            30000))
        return fail(QStringLiteral("not every unit started"));
    Gui_meter meter;
    meter.start();
    run_events_for(int(seconds * 1000));
    meter.stop();
    for (int row = 0; row < window.row_count(); ++row)
        window_driver::button(window, row, Column::acquisition)->click();
    wait_for([&] { return acquisition_faces(window, "Acquire"); }, 30000);
    wait_for_plot_to_settle(window, 1000, 30000);
    QJsonObject figures = meter.figures(window.row_count());
    QJsonArray rows;
    for (int row = 0; row < window.row_count(); ++row)
        rows.append(QJsonObject {{"level", units[row]}, {"plotted", plotted(window, row)},
            {"traces", traces(window, row)}, {"sent", *highest[size_t(row)]}});
    figures.insert(QStringLiteral("units"), rows);
    say("figures " + QJsonDocument(figures).toJson(QJsonDocument::Compact));
    return 0;
}

} // namespace remote_bench
