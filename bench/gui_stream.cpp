// GUI streaming benchmark: the real main window, driven through its buttons, with korvex-sim
// streaming into it over loopback. Prints per scenario the points plotted against the samples
// sent per unit, the GUI thread's event-loop lag, replots per second, GUI-thread CPU, resident
// memory per stored point; then the replot time with 10 M points in view against 10 k, and the
// link alone against a bare std::from_chars parser. Run it under a display, e.g.
//   xvfb-run -a -s "-screen 0 1600x1200x24" build/bench/gui-stream

#include "baseline_parser.h"
#include "dcct_thread.h"
#include "mainwindow.h"
#include "sim_launcher.h"
#include "stream_run.h"
#include "summary_graph.h"
#include "version.h"

#include "../tests/app/window_driver.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTextStream>
#include <qcustomplot.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

double resident_bytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0.0;
    return statm.readAll().split(' ').value(1).toDouble() * double(::sysconf(_SC_PAGESIZE));
}

void run_events_for(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool wait_for(const std::function<bool()> &done, int timeout_ms)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < timeout_ms)
        run_events_for(20);
    return done();
}

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(fraction * double(values.size())))];
}

// The simulator with several units, each on its own loopback address.
class Sim
{
public:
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
};

// Highest sample counter received per unit: the samples the unit sent (counters have no gaps).
struct Sent_counter
{
    qint64 highest = 0;
};

bool run_scenario(const Scenario &s, const QString &sim_program, QTextStream &out)
{
    Sim sim;
    if (!sim.start(sim_program, s.units, QStringLiteral("127.0.97.1"))) {
        out << s.name << ": korvex-sim did not start\n";
        return false;
    }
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
        thread->enqueue_command(6, QString::number(s.rate_hz));
        thread->enqueue_command(54, s.temperatures ? QStringLiteral("111") : QStringLiteral("000"));
        thread->enqueue_command(80);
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
    for (int row = 0; row < s.units; ++row)
        window_driver::button(window, row, window_driver::Column::acquire)->click();
    if (!wait_for(
            [&] {
                for (int row = 0; row < s.units; ++row)
                    if (window_driver::button(window, row, window_driver::Column::acquire)->text()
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
    std::vector<double> lags_ms;
    QElapsedTimer heartbeat_clock;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    constexpr int beat_ms = 10;
    QObject::connect(&heartbeat, &QTimer::timeout, &window, [&] {
        lags_ms.push_back(std::max(0.0, heartbeat_clock.nsecsElapsed() / 1e6 - beat_ms));
        heartbeat_clock.restart();
    });
    const double cpu_start = thread_cpu_now();
    QElapsedTimer run;
    run.start();
    heartbeat_clock.start();
    heartbeat.start(beat_ms);
    run_events_for(int(s.seconds * 1000));
    heartbeat.stop();
    const double seconds = run.elapsed() / 1000.0;
    const double gui_cpu = thread_cpu_now() - cpu_start;
    const int replots_in_run = replots;

    for (int row = 0; row < s.units; ++row)
        window_driver::button(window, row, window_driver::Column::acquire)->click();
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

    qint64 stored = 0;
    for (int i = 0; i < plot->graphCount(); ++i)
        stored += plot->graph(i)->dataCount();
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
    out << "  event-loop lag: median " << QString::number(percentile(lags_ms, 0.5), 'f', 2)
        << " ms, p99 " << QString::number(percentile(lags_ms, 0.99), 'f', 2) << " ms, max "
        << QString::number(percentile(lags_ms, 1.0), 'f', 1) << " ms\n";
    out << "  replots per second: " << QString::number(replots_in_run / seconds, 'f', 1)
        << "; GUI-thread CPU: " << QString::number(gui_cpu / seconds, 'f', 3) << " s per s\n";
    out << "  resident memory per stored point: "
        << QString::number(stored > 0 ? (rss_after - rss_before) / double(stored) : 0.0, 'f', 1)
        << " bytes (" << stored << " points in all traces; QCustomPlot holds 16)\n";
    out.flush();
    return true;
}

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
    auto *graph = new Summary_graph(plot->xAxis, plot->yAxis);
    constexpr int points = 10'000'000;
    QVector<QCPGraphData> data(points);
    for (int i = 0; i < points; ++i)
        // A slow swing with a ripple of a pixel or so: the same ink in both views, so the two
        // times differ only by what the points cost.
        data[i] = QCPGraphData(i * 1e-5, std::sin(i * 2e-6) * 100 + (i % 89) * 0.01);
    graph->append(data);
    plot->yAxis->setRange(-150, 150);
    plot->xAxis->setRange(0, points * 1e-5);
    const double all = median_replot_ms(*plot, 9);
    plot->xAxis->setRange((points - 10'000) * 1e-5, points * 1e-5);
    const double recent = median_replot_ms(*plot, 9);
    out << "== replot: 10 M points in view " << QString::number(all, 'f', 2) << " ms, 10 k in view "
        << QString::number(recent, 'f', 2) << " ms, ratio " << QString::number(all / recent, 'f', 2)
        << "\n";
    out.flush();
}

void link_alone(const QString &sim_program, double seconds, QTextStream &out)
{
    Sim_launcher launcher;
    if (!launcher.start(sim_program, {"--port", "0", "--first-address", "127.0.96.1"})) {
        out << "== link alone: korvex-sim did not start\n";
        return;
    }
    int highest_gap_free = 0;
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
        "Multiplies every scenario's duration (default 1: 60 s, 60 s, 30 s).", "F", "1");
    const QCommandLineOption only("scenarios", "Which of a,b,c,replot,link to run (default all).",
        "LIST", "a,b,c,replot,link");
    parser.addOptions({sim, scale, only});
    parser.process(app);
    // The operator's settings stay untouched; updates are not checked.
    qputenv("XDG_CONFIG_HOME", QDir::temp().filePath("korvex-gui-bench-config").toLocal8Bit());
    window_driver::switch_off_update_checks();
    window_driver::forget_remembered_rows();

    const double f = parser.value(scale).toDouble();
    const QStringList chosen = parser.value(only).split(',');
    const Scenario scenarios[] = {
        {"a", 1, 100000, true, 60 * f},
        {"b", 4, 10000, true, 60 * f},
        {"c", 8, 100000, false, 30 * f},
    };
    QTextStream out(stdout);
    bool ok = true;
    for (const Scenario &s : scenarios)
        if (chosen.contains(QLatin1String(s.name)))
            ok = run_scenario(s, parser.value(sim), out) && ok;
    if (chosen.contains(QStringLiteral("replot")))
        replot_in_view(out);
    if (chosen.contains(QStringLiteral("link")))
        link_alone(parser.value(sim), 10 * f, out);
    return ok ? 0 : 1;
}
