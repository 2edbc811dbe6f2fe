// SPDX-License-Identifier: GPL-3.0-or-later
// GUI streaming benchmark: the real main window, driven through its buttons, with korvex-sim
// streaming into it over loopback. Prints per scenario the points plotted against the samples
// sent per unit, the GUI thread's event-loop lag, replots per second, GUI-thread CPU, resident
// memory per stored point. Scenarios: (a) 1 unit at 100 kHz with temperatures, (b) 4 units at
// 10 kHz with temperatures, (c) 8 units and (d) 16 units at 100 kHz, current only, (e) 1 unit at
// 100 kHz with temperatures run to the plot's memory budget (--budget-mb, 64 MiB unless told)
// and on past it, with the lag before, around and after the budget is reached, (f) 4 units at
// 100 kHz with temperatures, first alone and then with the time cursors and statistics shown,
// with the readout's cost per replot. Then the replot
// time of the live plot's own four traces and pens with 10 k, 1 M, 10 M and 100 M points in view
// (a quarter in each trace), a drag and a wheel-zoom step at 50 M (run first), and the link alone
// against a bare std::from_chars parser. Run it under a display, e.g.
//   xvfb-run -a -s "-screen 0 1600x1200x24" build/bench/gui-stream
// --time-scale multiplies every duration; (e) at 0.5 reaches the budget of 64 MiB after about
// 10 s either way and then runs past it for half as long.

#include "app/main_window.h"
#include "bench/baseline_parser.h"
#include "bench/event_waits.h"
#include "bench/percentile.h"
#include "bench/sim_launcher.h"
#include "bench/stream_run.h"
#include "link/dcct_thread.h"
#include "plot/live_plot.h"
#include "plot/measure_panel.h"
#include "plot/plot_settings.h"
#include "plot/summary_graph.h"
#include "resources/version.h"

#include "tests/app/window_driver.h"

#include <QAction>
#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStatusBar>
#include <QTextStream>
#include <qcustomplot.h>

#include <fcntl.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

// The second field of statm is the resident set in pages, so it is multiplied by the page size to
// get bytes. A file that does not open gives 0.
double resident_bytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0.0;
    return statm.readAll().split(' ').value(1).toDouble() * double(::sysconf(_SC_PAGESIZE));
}

// The resident pages of shared memory: the traces' rings of points are all of it.
double resident_shared_bytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0.0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("RssShmem:"))
            return line.mid(9).trimmed().split(' ').value(0).toDouble() * 1024.0;
    return 0.0;
}

// The simulator with several units, each on its own loopback address.
class Sim
{
public:
    // Collects an address and port for each "unit" line the simulator prints and succeeds only at
    // the line "ready". It fails when the process does not start or stays silent for five seconds
    // before that. run_scenario indexes units_ by unit number, so it relies on one line per unit,
    // in order, ahead of "ready".
    bool start(const QString &program, int units, const QString &first_address)
    {
        process.setProgram(program);
        process.setArguments(
            {"--units", QString::number(units), "--port", "0", "--first-address", first_address});
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start();
        if (!process.waitForStarted(5000))
            return false;
        static const QRegularExpression unit(QStringLiteral("^unit \\d+ tcp (\\S+):(\\d+)$"));
        // A wait can fail while whole lines are still buffered, so canReadLine is asked too before
        // giving up.
        while (process.waitForReadyRead(5000) || process.canReadLine()) {
            while (process.canReadLine()) {
                const QString line = QString::fromLocal8Bit(process.readLine()).trimmed();
                if (line == QLatin1String("ready"))
                    return true;
                const QRegularExpressionMatch match = unit.match(line);
                if (match.hasMatch())
                    units_.append({match.captured(1), match.captured(2)});
            }
        }
        return false;
    }
    // Asks the process to end, kills it if it is still there after five seconds, and waits again
    // so that it is gone before the QProcess is destroyed. In run_scenario the Sim is declared
    // before the window, so the simulator outlives the window's connections.
    ~Sim()
    {
        process.terminate();
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished(5000);
    }
    qint64 pid() const { return process.processId(); }
    QList<QPair<QString, QString>> units_;

private:
    QProcess process;
};

struct Scenario
{
    const char *name;
    int units;
    int rate_hz;
    bool temperatures;
    double seconds;
    qint64 budget_mb = 0; // 0: the window's default budget
    // The time cursors and the statistics beside the plot are shown, and the readout's cost per
    // replot is measured.
    bool measuring = false;
};

// The window reads its memory budget from the settings when it is made.
class Budget_setting
{
public:
    // Has to exist before the MainWindow is made. Zero removes the key, so the window falls back
    // to its default.
    explicit Budget_setting(qint64 mb)
        : settings(QStringLiteral("Halvorn"), QStringLiteral("KORVEX Viewer"))
    {
        if (mb > 0)
            settings.setValue(QStringLiteral("plotMemoryBudgetMB"), mb);
        else
            settings.remove(QStringLiteral("plotMemoryBudgetMB"));
        // Writes the value out now instead of leaving it to a later pass of the event loop.
        settings.sync();
    }
    // Removes the key again, so a budget set for one scenario does not carry over into the next.
    ~Budget_setting()
    {
        settings.remove(QStringLiteral("plotMemoryBudgetMB"));
        settings.sync();
    }

private:
    QSettings settings;
};

// The time the calling thread has run and has waited runnable for a CPU, in ms: on a loaded
// machine a late beat may be the scheduler's, not the program's.
class Run_queue_clock
{
public:
    Run_queue_clock() : fd(::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC)) { }
    ~Run_queue_clock()
    {
        if (fd >= 0)
            ::close(fd);
    }
    double waited_ms() const
    {
        char text[128] = {};
        if (fd < 0 || ::pread(fd, text, sizeof text - 1, 0) <= 0)
            return 0.0;
        const QList<QByteArray> fields = QByteArray(text).simplified().split(' ');
        return fields.value(1).toDouble() / 1e6;
    }

private:
    int fd;
};

QString lag_figures(const std::vector<double> &lags, const std::vector<double> &waits)
{
    const size_t worst = size_t(std::max_element(lags.begin(), lags.end()) - lags.begin());
    int late = 0;
    int late_for_cpu = 0;
    for (size_t i = 0; i < lags.size(); ++i) {
        if (lags[i] <= 20.0)
            continue;
        ++late;
        late_for_cpu += waits[i] >= lags[i] / 2 ? 1 : 0;
    }
    return QStringLiteral("median %1 ms, p99 %2 ms, max %3 ms (%4 beats); the longest beat waited "
                          "%5 ms for a CPU; %6 beats over 20 ms late, %7 of them mostly waiting "
                          "for a CPU")
        .arg(percentile(lags, 0.5), 0, 'f', 2)
        .arg(percentile(lags, 0.99), 0, 'f', 2)
        .arg(percentile(lags, 1.0), 0, 'f', 1)
        .arg(lags.size())
        .arg(worst < waits.size() ? waits[worst] : 0.0, 0, 'f', 1)
        .arg(late)
        .arg(late_for_cpu);
}

// Highest sample counter received per unit: the samples the unit sent (counters have no gaps).
struct Sent_counter
{
    // Stays 0 while no batch with samples has arrived; the report then prints a ratio of 0 instead
    // of dividing by zero.
    qint64 highest = 0;
};

bool run_scenario(const Scenario &s, const QString &sim_program, QTextStream &out)
{
    Sim sim;
    if (!sim.start(sim_program, s.units, QStringLiteral("127.0.97.1"))) {
        out << s.name << ": korvex-sim did not start\n";
        return false;
    }
    const Budget_setting budget(s.budget_mb);
    // The window before remembered this scenario's rows; the same addresses would be refused.
    window_driver::forget_remembered_rows();
    MainWindow window;
    window.setWindowTitle(application_title());
    window.show();
    auto *plot = window.findChild<QCustomPlot *>(QStringLiteral("customPlot"));
    std::vector<std::shared_ptr<Sent_counter>> sent;
    for (int unit = 0; unit < s.units; ++unit) {
        const int row = window_driver::add_row(
            window, {false, sim.units_[unit].first}, sim.units_[unit].second);
        if (!window_driver::connect_row(window, row)) {
            out << s.name << ": unit " << unit << " did not connect\n";
            return false;
        }
        Dcct_thread *thread = window.dcct_threads().at(row);
        thread->enqueue_command(Command_id::set_frequency, QString::number(s.rate_hz));
        thread->enqueue_command(Command_id::set_acq_type,
            s.temperatures ? QStringLiteral("111") : QStringLiteral("000"));
        thread->enqueue_command(Command_id::query_status);
        auto counter = std::make_shared<Sent_counter>();
        QObject::connect(
            thread, &Dcct_thread::samples_published, &window,
            [counter](const Sample_batch &batch) {
                if (!batch.isEmpty())
                    counter->highest = std::max(counter->highest, qint64(batch.counter.last()));
            },
            Qt::QueuedConnection);
        sent.push_back(counter);
    }
    wait_for(
        [&] {
            for (Dcct_thread *thread : window.dcct_threads())
                if (thread->queue_length() > 0)
                    return false;
            return true;
        },
        10000);
    run_events_for(500);

    const double rss_before = resident_bytes();
    const double shared_before = resident_shared_bytes();
    for (int row = 0; row < s.units; ++row)
        window_driver::button(window, row, Column::acquisition)->click();
    if (!wait_for(
            [&] {
                for (int row = 0; row < s.units; ++row)
                    if (window_driver::button(window, row, Column::acquisition)->text()
                        != QLatin1String("STOP ACQ"))
                        return false;
                return true;
            },
            10000)) {
        out << s.name << ": not every unit started\n";
        return false;
    }

    int replots = 0;
    QObject::connect(plot, &QCustomPlot::afterReplot, &window, [&replots] { ++replots; });
    // The readout refreshes itself after every replot; the figure is the time of one more
    // refresh, so the lag figures of this scenario carry the readout twice.
    std::vector<double> readout_ms;
    if (s.measuring) {
        for (QAction *action : window.findChildren<QAction *>())
            if (action->text() == QLatin1String("Time Cursors")
                || action->text() == QLatin1String("Range Statistics"))
                action->setChecked(true);
        auto *panel = window.findChild<Measure_panel *>(QStringLiteral("measure_panel"));
        QObject::connect(plot, &QCustomPlot::afterReplot, &window, [&readout_ms, panel] {
            QElapsedTimer timer;
            timer.start();
            panel->refresh();
            readout_ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        });
    }
    std::vector<double> lags_ms;
    std::vector<double> waits_ms; // waiting runnable for a CPU during the beat
    std::vector<double> beat_at_s;
    const Run_queue_clock run_queue;
    double waited_before = 0.0;
    // When the heartbeat first saw a trace's storage moved (a move delays that beat).
    std::vector<double> move_at_s;
    int moves_seen = 0;
    double budget_reached_at = -1.0;
    QElapsedTimer run;
    QObject::connect(
        window.statusBar(), &QStatusBar::messageChanged, &window, [&](const QString &message) {
            if (budget_reached_at < 0
                && message.contains(QLatin1String("older points are dropped")))
                budget_reached_at = run.elapsed() / 1000.0;
        });
    QElapsedTimer heartbeat_clock;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    constexpr int beat_ms = 10;
    QObject::connect(&heartbeat, &QTimer::timeout, &window, [&] {
        lags_ms.push_back(std::max(0.0, heartbeat_clock.nsecsElapsed() / 1e6 - beat_ms));
        const double waited = run_queue.waited_ms();
        waits_ms.push_back(waited - waited_before);
        waited_before = waited;
        beat_at_s.push_back(run.elapsed() / 1000.0);
        if (s.budget_mb > 0) {
            int moves = 0;
            for (int i = 0; i < plot->graphCount(); ++i)
                if (auto *graph = qobject_cast<Summary_graph *>(plot->graph(i)))
                    moves += graph->storage_moves();
            if (moves != moves_seen) {
                moves_seen = moves;
                move_at_s.push_back(beat_at_s.back());
            }
        }
        heartbeat_clock.restart();
    });
    const double cpu_start = thread_cpu_now();
    run.start();
    heartbeat_clock.start();
    waited_before = run_queue.waited_ms();
    heartbeat.start(beat_ms);
    run_events_for(int(s.seconds * 1000));
    heartbeat.stop();
    const double seconds = run.elapsed() / 1000.0;
    const double gui_cpu = thread_cpu_now() - cpu_start;
    const int replots_in_run = replots;

    for (int row = 0; row < s.units; ++row)
        window_driver::button(window, row, Column::acquisition)->click();
    wait_for(
        [&] {
            for (Dcct_thread *thread : window.dcct_threads())
                if (thread->snapshot().acquiring)
                    return false;
            return true;
        },
        20000);
    run_events_for(1500); // the last buffers and the backlog, if any
    const double rss_after = resident_bytes();
    const double shared_after = resident_shared_bytes();

    qint64 stored = 0;
    int storage_moves = 0;
    int storage_wraps = 0;
    for (int i = 0; i < plot->graphCount(); ++i) {
        stored += plot->graph(i)->dataCount();
        if (auto *graph = qobject_cast<Summary_graph *>(plot->graph(i))) {
            storage_moves += graph->storage_moves();
            storage_wraps += graph->storage_wraps();
        }
    }
    out << "== " << s.name << ": " << s.units << " unit(s) at " << s.rate_hz << " Hz, "
        << (s.temperatures ? "current and temperatures" : "current only") << ", "
        << QString::number(seconds, 'f', 1) << " s\n";
    for (int row = 0; row < s.units; ++row) {
        const qint64 plotted = plot->graph(4 * row)->dataCount();
        out << "  unit " << row << ": points plotted / samples sent " << plotted << " / "
            << sent[size_t(row)]->highest << " = "
            << QString::number(sent[size_t(row)]->highest > 0
                       ? double(plotted) / double(sent[size_t(row)]->highest)
                       : 0.0,
                   'f', 4)
            << "\n";
    }
    if (s.budget_mb > 0 && budget_reached_at >= 0)
        out << "  (past the budget the plot holds the newest points only)\n";
    out << "  event-loop lag: " << lag_figures(lags_ms, waits_ms) << "\n";
    if (s.budget_mb > 0) {
        out << "  memory budget " << s.budget_mb << " MiB; ";
        if (budget_reached_at < 0) {
            out << "not reached\n";
        } else {
            // Around: from 2 s before the first drop to 5 s after it.
            std::vector<double> before, around, after;
            std::vector<double> waits_before, waits_around, waits_after;
            for (size_t i = 0; i < lags_ms.size(); ++i) {
                const int window = beat_at_s[i] < budget_reached_at - 2 ? 0
                    : beat_at_s[i] <= budget_reached_at + 5             ? 1
                                                                        : 2;
                (window == 0 ? before : window == 1 ? around : after).push_back(lags_ms[i]);
                (window == 0          ? waits_before
                        : window == 1 ? waits_around
                                      : waits_after)
                    .push_back(waits_ms[i]);
            }
            out << "reached after " << QString::number(budget_reached_at, 'f', 1) << " s\n"
                << "    lag before: " << lag_figures(before, waits_before) << "\n"
                << "    lag around: " << lag_figures(around, waits_around) << "\n"
                << "    lag after:  " << lag_figures(after, waits_after) << "\n"
                << "    traces moved in their storage: " << storage_moves;
            for (const double at : move_at_s)
                out << (at == move_at_s.front() ? " (seen at " : ", ")
                    << QString::number(at, 'f', 1) << " s";
            const size_t worst
                = size_t(std::max_element(lags_ms.begin(), lags_ms.end()) - lags_ms.begin());
            out << (move_at_s.empty() ? "" : ")") << "; went round it: " << storage_wraps
                << "; the longest lag at "
                << QString::number(worst < beat_at_s.size() ? beat_at_s[worst] : 0.0, 'f', 1)
                << " s\n";
        }
    }
    if (s.measuring)
        out << "  readout per replot (cursors and statistics of " << plot->graphCount()
            << " graphs' visible traces): median "
            << QString::number(percentile(readout_ms, 0.5), 'f', 3) << " ms, p99 "
            << QString::number(percentile(readout_ms, 0.99), 'f', 3) << " ms\n";
    out << "  replots per second: " << QString::number(replots_in_run / seconds, 'f', 1)
        << "; GUI-thread CPU: " << QString::number(gui_cpu / seconds, 'f', 3) << " s per s\n";
    out << "  resident memory per stored point: "
        << QString::number(stored > 0 ? (rss_after - rss_before) / double(stored) : 0.0, 'f', 1)
        << " bytes (" << stored << " points in all traces; QCustomPlot holds 16), of it the "
        << "points' own pages "
        << QString::number(
               stored > 0 ? (shared_after - shared_before) / double(stored) : 0.0, 'f', 1)
        << " bytes\n";
    out.flush();
    std::fflush(stdout);
    return true;
}

// The median keeps a single slow pass, such as the first one after a range change, from moving the
// figure.
double median_replot_ms(QCustomPlot &plot, int passes)
{
    std::vector<double> times;
    for (int i = 0; i < passes; ++i) {
        QElapsedTimer timer;
        timer.start();
        plot.replot();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    return percentile(times, 0.5);
}

void replot_in_view(QTextStream &out)
{
    QWidget window;
    window.resize(1200, 500);
    auto *plot = new QCustomPlot(&window);
    plot->resize(1200, 500);
    window.show();
    QStatusBar status;
    // The live plot as the window sets it up: its pens (the first row's) and its four traces.
    Live_plot live(plot, &status, 8 * 1024 * Plot_settings::mebibyte);
    live.setup_plot();
    Unit_graphs graphs = live.add_unit_graphs();
    live.start_unit_trace(graphs, QStringLiteral("KORVEX-1"), 7, false);
    const QList<Summary_graph *> traces {
        graphs.current, graphs.ext_temp, graphs.head_temp, graphs.adc_temp};
    out << "== replot with the live plot's four traces, pen "
        << QString::number(graphs.current->pen().widthF(), 'f', 2)
        << " px (three dashed), antialiased\n";
    constexpr int per_trace = 25'000'000; // 100 M points in all
    constexpr double step = 1e-5; // 100 kHz
    const double t0 = live.start_time();
    quint32 noise = 12345;
    auto jitter = [&noise] {
        noise = noise * 1103515245u + 12345u;
        return double((noise >> 16) & 0x7fff) / 32767.0 - 0.5;
    };
    for (int trace = 0; trace < traces.size(); ++trace) {
        QVector<QCPGraphData> data(per_trace);
        for (int i = 0; i < per_trace; ++i) {
            const double t = i * step;
            // What the simulated unit sends: a 30 s swing with a little noise, temperatures
            // drifting slowly, in hundredths.
            const double temperature[] = {35.0 + 0.8 * std::sin(t / 95.5),
                23.0 + 0.5 * std::sin(t / 143.2), 41.0 + 0.6 * std::sin(t / 66.8)};
            data[i] = QCPGraphData(t0 + t,
                trace == 0 ? 50 + 40 * std::sin(t / 4.775) + 0.04 * jitter()
                           : std::round((temperature[trace - 1] + 0.04 * jitter()) * 100) / 100);
        }
        traces[trace]->append(data);
    }
    const double end = t0 + per_trace * step;
    double ten_k = 0.0;
    for (const qint64 in_view :
        {qint64(10'000), qint64(1'000'000), qint64(10'000'000), qint64(100'000'000)}) {
        plot->xAxis->setRange(end - in_view / 4.0 * step, end);
        const double ms = median_replot_ms(*plot, 9);
        if (in_view == 10'000)
            ten_k = ms;
        out << "   " << in_view << " points in view: " << QString::number(ms, 'f', 2) << " ms, "
            << QString::number(ten_k > 0 ? ms / ten_k : 0.0, 'f', 2) << "x of 10 k\n";
    }
    // What the thinning of vertices saves: the same views, every vertex stroked.
    for (Summary_graph *trace : traces)
        trace->set_vertex_thinning(false);
    for (const qint64 in_view : {qint64(10'000), qint64(100'000'000)}) {
        plot->xAxis->setRange(end - in_view / 4.0 * step, end);
        out << "   " << in_view << " points in view, every vertex stroked: "
            << QString::number(median_replot_ms(*plot, 9), 'f', 2) << " ms\n";
    }
    for (Summary_graph *trace : traces)
        trace->set_vertex_thinning(true);
    // 50 M in view: a drag step moves the view by a few pixels, a wheel step zooms by 15 %.
    plot->xAxis->setRange(end - 12'500'000 * step, end);
    std::vector<double> drag, zoom;
    for (int i = 0; i < 9; ++i) {
        QElapsedTimer timer;
        timer.start();
        plot->xAxis->moveRange((i % 2 ? 1 : -1) * plot->xAxis->range().size() * 0.005);
        plot->replot();
        drag.push_back(timer.nsecsElapsed() / 1e6);
        timer.restart();
        plot->xAxis->scaleRange(i % 2 ? 1 / 0.85 : 0.85, plot->xAxis->range().center());
        plot->replot();
        zoom.push_back(timer.nsecsElapsed() / 1e6);
    }
    out << "   50 M points in view: drag step " << QString::number(percentile(drag, 0.5), 'f', 2)
        << " ms (max " << QString::number(percentile(drag, 1.0), 'f', 2) << "), wheel-zoom step "
        << QString::number(percentile(zoom, 0.5), 'f', 2) << " ms (max "
        << QString::number(percentile(zoom, 1.0), 'f', 2) << ")\n";
    out.flush();
}

// Measures receiving without any window: for each rate it streams from one simulated unit, then
// captures a second of stream from the same unit and times the plain parser on those bytes. The
// first rate that does not start ends the series.
void link_alone(const QString &sim_program, double seconds, QTextStream &out)
{
    Sim_launcher launcher;
    if (!launcher.start(sim_program, {"--port", "0", "--first-address", "127.0.96.1"})) {
        out << "== link alone: korvex-sim did not start\n";
        return;
    }
    int highest_gap_free = 0;
    // Rising order, so that a later rate that passes replaces a lower one; the result stays 0 if
    // none passes.
    for (int rate : {100000, 200000}) {
        const Stream_figures f
            = run_stream(launcher.address(), launcher.port(), launcher.pid(), rate, seconds);
        if (!f.started)
            break;
        const QByteArray same = capture_stream(launcher.address(), launcher.port(), 1.0);
        const double baseline = baseline_ns_per_line(same);
        out << "== link alone at " << rate << " Hz: filed / sent " << f.filed << " / " << f.sent
            << ", gaps " << f.gaps << ", " << QString::number(f.receiver_ns_per_line, 'f', 0)
            << " ns per line against " << QString::number(baseline, 'f', 0)
            << " ns for std::from_chars, ratio "
            << QString::number(baseline > 0 ? f.receiver_ns_per_line / baseline : 0.0, 'f', 2)
            << "\n";
        out.flush();
        // No gaps alone is not enough: a repeated sample, or one sent but not filed at the end,
        // also disqualifies the rate.
        if (f.gaps == 0 && f.repeats == 0 && f.filed == f.sent)
            highest_gap_free = rate;
    }
    out << "   highest gap-free rate of one link tried: " << highest_gap_free
        << " Hz (the simulated unit's ceiling is 200000 Hz)\n";
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Streams korvex-sim into the real main window and prints what it costs."));
    parser.addHelpOption();
    const QCommandLineOption sim("sim", "korvex-sim to run.", "PATH", KORVEX_SIM_PATH);
    const QCommandLineOption scale("time-scale",
        "Multiplies every scenario's duration (default 1: 60 s, 60 s, 30 s, 30 s; (e) 10 s to "
        "the budget and 120 s past it).",
        "F", "1");
    const QCommandLineOption only("scenarios",
        "Which of a,b,c,d,e,f,replot,link to run (default all).", "LIST",
        "a,b,c,d,e,f,replot,link");
    const QCommandLineOption budget("budget-mb",
        "The plot's memory budget in scenario (e), in MiB (default 64: reached after about 10 s).",
        "MB", "64");
    parser.addOptions({sim, scale, only, budget});
    parser.process(app);
    // The operator's settings stay untouched; updates are not checked.
    qputenv("XDG_CONFIG_HOME", QDir::temp().filePath("korvex-gui-bench-config").toLocal8Bit());
    // Recordings go to a folder of the benchmark's own, emptied first.
    const QString recordings = QDir::temp().filePath("korvex-gui-bench-data");
    QDir(recordings).removeRecursively();
    qputenv("XDG_DATA_HOME", recordings.toLocal8Bit());
    window_driver::switch_off_update_checks();
    window_driver::forget_remembered_rows();

    const double f = parser.value(scale).toDouble();
    const QStringList chosen = parser.value(only).split(',');
    const Scenario scenarios[] = {
        {"a", 1, 100000, true, 60 * f},
        {"b", 4, 10000, true, 60 * f},
        {"c", 8, 100000, false, 30 * f},
        {"d", 16, 100000, false, 30 * f},
        // 100 kHz into four traces fills 6.4 MB/s.
        {"e", 1, 100000, true, parser.value(budget).toDouble() * 1024 * 1024 / (4e5 * 16) + 120 * f,
            parser.value(budget).toLongLong()},
        // Run without, then with the readout, to compare in one run.
        {"f", 4, 100000, true, 30 * f, 0, false},
        {"f", 4, 100000, true, 30 * f, 0, true},
    };
    QTextStream out(stdout);
    bool ok = true;
    // First, so that its traces get the pens of the window's first row.
    if (chosen.contains(QStringLiteral("replot")))
        replot_in_view(out);
    for (const Scenario &s : scenarios)
        if (chosen.contains(QLatin1String(s.name)))
            ok = run_scenario(s, parser.value(sim), out) && ok;
    if (chosen.contains(QStringLiteral("link")))
        link_alone(parser.value(sim), 10 * f, out);
    return ok ? 0 : 1;
}
