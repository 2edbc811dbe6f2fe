// SPDX-License-Identifier: GPL-3.0-or-later
// Remote rows at facility scale: a private mosquitto, a korvex-node serving 4 simulated units at
// 100 kHz, and 4 viewers, each a real main window in a process of its own with the 4 units as
// remote rows, all acquiring at once; then the same 4 units connected directly in one viewer.
// Prints per viewer and unit the points plotted against the samples the node recorded, the GUI
// thread's event-loop lag (p99, max) and CPU per unit, and the ratios of remote to direct, next
// to the targets. Run it under a display, e.g.
//   xvfb-run -a -s "-screen 0 1600x1200x24" build/bench/remote-viewers --seconds 20
// --seconds sets how long each phase is measured (20 s unless told; about a minute in all at
// 10), --viewers, --units and --rate change the set-up. The viewers are this program again,
// started with --role and told by line on standard input when to measure; each measures from
// the moment its traces begin, as the direct viewer does. A viewer's settings and recordings
// live in a temporary folder of its own, never the operator's. Progress goes to standard error.

#include "app/main_window.h"
#include "bench/baseline_parser.h"
#include "bench/event_waits.h"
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
#include <qcustomplot.h>

#include <algorithm>
#include <cstdio>
#include <future>
#include <memory>
#include <optional>
#include <unistd.h>
#include <vector>

namespace {

constexpr double lag_p99_target_ms = 10.0;
constexpr double lag_max_target_ms = 50.0;
constexpr double cpu_ratio_target = 1.5;
const QString topic_prefix = QStringLiteral("korvex/bench");

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(fraction * double(values.size())))];
}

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
    static constexpr double late_ms = 5.0;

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

// --- the program that runs the benchmark ------------------------------------------------------

// A viewer process: its own settings and data folders, its words read a line at a time.
class Viewer_process
{
public:
    Viewer_process(const QString &folder, const QStringList &arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder + QStringLiteral("/config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), folder + QStringLiteral("/data"));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(), arguments);
        process.waitForStarted();
    }
    ~Viewer_process()
    {
        process.closeWriteChannel();
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished();
        }
    }
    // The rest of the first line that starts with word; none when the viewer failed or ended.
    std::optional<QString> wait_for(const QString &word, int timeout_ms)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < timeout_ms) {
            while (process.canReadLine()) {
                const QString line = QString::fromUtf8(process.readLine()).trimmed();
                if (line.startsWith(word))
                    return line.mid(word.size()).trimmed();
                if (line.startsWith(QLatin1String("failed"))) {
                    std::fprintf(stderr, "viewer: %s\n", qPrintable(line));
                    return std::nullopt;
                }
            }
            if (process.state() != QProcess::Running && !process.canReadLine()) {
                std::fprintf(stderr, "viewer ended (%s, exit code %d) before it said %s\n",
                    process.exitStatus() == QProcess::CrashExit ? "crashed" : "exited",
                    process.exitCode(), qPrintable(word));
                return std::nullopt;
            }
            process.waitForReadyRead(200);
        }
        return std::nullopt;
    }
    // Written at once: the viewers are told together, not as each one's answer is awaited.
    void order(const QByteArray &line)
    {
        process.write(line + '\n');
        process.waitForBytesWritten(5000);
    }

private:
    QProcess process;
};

QString node_configuration(int broker_port, const QString &recordings, const QStringList &levels)
{
    QString text = QStringLiteral("node_name = bench\nbroker_port = %1\nrecording_folder = %2\n"
                                  "reconnect_first_ms = 200\nreconnect_longest_ms = 2000\n")
                       .arg(broker_port)
                       .arg(recordings);
    for (const QString &level : levels)
        text += QStringLiteral("unit = %1\n").arg(level);
    return text;
}

bool command_done(int broker_port, const QString &level, const QByteArray &payload)
{
    const Command_answer answer = send_command(
        broker_port, QStringLiteral("%1/%2/command").arg(topic_prefix, level), payload, {}, 30.0);
    return QJsonDocument::fromJson(answer.text.toUtf8()).object().value("result").toString()
        == QLatin1String("done");
}

// The command to every unit at the same time; true when each carried it out.
bool command_done_for_all(int broker_port, const QStringList &levels, const QByteArray &payload)
{
    std::vector<std::future<bool>> answers;
    for (const QString &level : levels)
        answers.push_back(std::async(
            std::launch::async, [=] { return command_done(broker_port, level, payload); }));
    bool all = true;
    for (auto &answer : answers)
        all = answer.get() && all;
    return all;
}

QString figure(double value, int decimals = 2)
{
    return QString::number(value, 'f', decimals);
}

QString ratio(qint64 part, qint64 whole)
{
    return whole > 0 ? figure(double(part) / double(whole), 4) : QStringLiteral("-");
}

QString meets(bool met)
{
    return met ? QStringLiteral("met") : QStringLiteral("MISSED");
}

struct Run_options
{
    int viewers = 4;
    int units = 4;
    int rate_hz = 100000;
    double seconds = 20.0;
};

int run_benchmark(const Run_options &o)
{
    QTextStream out(stdout);
    QElapsedTimer clock;
    clock.start();
    auto mark = [&](const char *what) {
        std::fprintf(stderr, "%.1f s: %s\n", clock.elapsed() / 1000.0, what);
    };
    QTemporaryDir dir;
    Broker_process broker;
    Sim_process sim;
    if (!broker.start() || !sim.start({"--units", QString::number(o.units), "--port", "0"})) {
        out << "the broker or korvex-sim did not start\n";
        return 1;
    }
    QStringList levels;
    for (const Sim_process::Unit &unit : sim.units)
        levels << unit.address + QLatin1Char(':') + unit.port;
    const QString recordings = dir.filePath(QStringLiteral("recordings"));
    QDir().mkpath(recordings);
    auto node = std::make_unique<Node_process>(dir.path());
    if (!node->start(node_configuration(broker.port(), recordings, levels))) {
        out << "korvex-node did not start\n";
        return 1;
    }
    const QByteArray rate
        = QStringLiteral(R"({"action":"set","name":"set_frequency","value":"%1"})")
              .arg(o.rate_hz)
              .toUtf8();
    for (const QString &level : levels)
        if (!wait_for([&] { return command_done(broker.port(), level, rate); }, 60000)) {
            out << "the node did not set " << level << " to " << o.rate_hz << " Hz\n";
            return 1;
        }

    // Remote: every viewer has every unit as a row, acquiring at once.
    std::vector<std::unique_ptr<Viewer_process>> viewers;
    viewers.reserve(size_t(o.viewers));
    for (int v = 0; v < o.viewers; ++v)
        viewers.push_back(
            std::make_unique<Viewer_process>(dir.filePath(QStringLiteral("viewer-%1").arg(v)),
                QStringList {"--role", "remote", "--broker-port", QString::number(broker.port()),
                    "--levels", levels.join(','), "--seconds", QString::number(o.seconds)}));
    for (auto &viewer : viewers)
        if (!viewer->wait_for(QStringLiteral("ready"), 120000)) {
            out << "a viewer did not connect its remote rows\n";
            return 1;
        }
    // Every unit at once, so that the traces are as long in every viewer.
    if (!command_done_for_all(broker.port(), levels, R"({"action":"acquire"})")) {
        out << "the node did not start its units\n";
        return 1;
    }
    mark("the node acquires; the viewers measure");
    for (auto &viewer : viewers)
        viewer->order("go");
    for (auto &viewer : viewers)
        if (!viewer->wait_for(QStringLiteral("measured"), int(o.seconds * 1000) + 120000)) {
            out << "a viewer did not measure\n";
            return 1;
        }
    mark("measured; the node stops");
    if (!command_done_for_all(broker.port(), levels, R"({"action":"stop"})"))
        out << "the node did not stop every unit\n";
    mark("stopped; the viewers count their points");
    std::vector<QJsonObject> remote;
    for (auto &viewer : viewers) {
        viewer->order("report");
        remote.push_back(QJsonDocument::fromJson(
            viewer->wait_for(QStringLiteral("figures"), 120000).value_or(QString()).toUtf8())
                             .object());
    }
    viewers.clear();
    // The node closes its recordings as it ends; they are whole then.
    node->stop();
    node.reset();
    // Each unit's recording carries its name (the simulated units' names differ).
    QMap<QString, qint64> recorded; // by the unit's name
    for (const QString &file : recording_files(recordings)) {
        const QString name = QFileInfo(file).completeBaseName().section(QLatin1Char('_'), 0, -2);
        recorded[name] += read_recording(file).counter.size();
    }

    mark("the same units directly in one viewer");
    // Direct: the same units in one viewer of their own.
    Viewer_process direct_process(dir.filePath(QStringLiteral("viewer-direct")),
        {"--role", "direct", "--levels", levels.join(','), "--rate", QString::number(o.rate_hz),
            "--seconds", QString::number(o.seconds)});
    const QJsonObject direct = QJsonDocument::fromJson(
        direct_process.wait_for(QStringLiteral("figures"), int(o.seconds * 1000) + 180000)
            .value_or(QString())
            .toUtf8())
                                   .object();

    out << "== " << o.viewers << " viewers x " << o.units << " remote units at " << o.rate_hz
        << " Hz through one korvex-node and one broker, " << figure(o.seconds, 0)
        << " s measured\n";
    const double direct_cpu = direct.value("cpu_per_unit").toDouble();
    const double direct_p99 = direct.value("lag_p99_ms").toDouble();
    bool every_sample = true;
    for (size_t v = 0; v < remote.size(); ++v) {
        const QJsonObject &f = remote[v];
        if (f.isEmpty()) {
            out << " viewer " << v << ": no figures\n";
            every_sample = false;
            continue;
        }
        out << " viewer " << v << ":\n";
        for (const auto &u : f.value("units").toArray()) {
            const QJsonObject unit = u.toObject();
            const qint64 drawn = qint64(unit.value("plotted").toDouble());
            const qint64 of = recorded.value(unit.value("name").toString(), 0);
            every_sample = every_sample && drawn == of;
            out << "  " << unit.value("level").toString() << " (" << unit.value("name").toString()
                << "): points plotted / samples the node recorded " << drawn << " / " << of << " = "
                << ratio(drawn, of) << "\n";
        }
        const double p99 = f.value("lag_p99_ms").toDouble();
        const double max = f.value("lag_max_ms").toDouble();
        const double cpu = f.value("cpu_per_unit").toDouble();
        out << "  traces began " << figure(f.value("traces_after_s").toDouble(), 1)
            << " s after the viewer was told the node acquires; the rows' buttons showed STOP ACQ "
               "after "
            << (f.value("faces_after_s").toDouble() < 0
                       ? QStringLiteral("more than the measured time")
                       : figure(f.value("faces_after_s").toDouble(), 1) + QStringLiteral(" s"))
            << "\n";
        out << "  GUI lag p99 " << figure(p99) << " ms (target < " << lag_p99_target_ms << ": "
            << meets(p99 < lag_p99_target_ms) << "), max " << figure(max, 1) << " ms (target < "
            << lag_max_target_ms << ": " << meets(max < lag_max_target_ms) << "), "
            << f.value("beats").toInt() << " beats, " << f.value("late").toInt() << " over "
            << Gui_meter::late_ms << " ms late, " << f.value("late_for_cpu").toInt()
            << " of them mostly waiting for a CPU\n"
            << "  GUI CPU per unit " << figure(cpu, 4) << " s/s, remote/direct "
            << figure(direct_cpu > 0 ? cpu / direct_cpu : 0.0)
            << "x (target <= " << cpu_ratio_target << ": "
            << meets(direct_cpu > 0 && cpu <= cpu_ratio_target * direct_cpu)
            << "); lag p99 remote/direct " << figure(direct_p99 > 0 ? p99 / direct_p99 : 0.0)
            << "x\n";
    }
    out << " every sample the node recorded plotted in every viewer: "
        << (every_sample ? "yes" : "NO") << "\n";
    out << "== the same " << o.units << " units connected directly in one viewer:\n";
    if (direct.isEmpty()) {
        out << "  no figures\n";
        return 1;
    }
    for (const auto &u : direct.value("units").toArray()) {
        const QJsonObject unit = u.toObject();
        const qint64 drawn = qint64(unit.value("plotted").toDouble());
        const qint64 sent = qint64(unit.value("sent").toDouble());
        out << "  " << unit.value("level").toString() << ": points plotted / samples sent " << drawn
            << " / " << sent << " = " << ratio(drawn, sent) << "\n";
    }
    out << "  GUI lag p99 " << figure(direct_p99) << " ms, max "
        << figure(direct.value("lag_max_ms").toDouble(), 1) << " ms, "
        << direct.value("beats").toInt() << " beats, " << direct.value("late").toInt() << " over "
        << Gui_meter::late_ms << " ms late, " << direct.value("late_for_cpu").toInt()
        << " of them mostly waiting for a CPU; GUI CPU per unit " << figure(direct_cpu, 4)
        << " s/s\n";
    return remote.size() == size_t(o.viewers) ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Viewers on remote units through a broker, against direct rows."));
    parser.addHelpOption();
    const QCommandLineOption seconds(
        "seconds", "How long each phase is measured (default 20).", "S", "20");
    const QCommandLineOption viewers(
        "viewers", "Viewers on the remote units (default 4).", "N", "4");
    const QCommandLineOption units("units", "Simulated units (default 4).", "N", "4");
    const QCommandLineOption rate(
        "rate", "Sample rate of every unit (default 100000).", "HZ", "100000");
    // What a viewer that this program starts is told.
    const QCommandLineOption role("role", "remote or direct: run as one of the viewers.", "ROLE");
    const QCommandLineOption broker_port("broker-port", "The broker's port (remote).", "PORT");
    const QCommandLineOption levels("levels", "The units, host:port, comma separated.", "LIST");
    parser.addOptions({seconds, viewers, units, rate, role, broker_port, levels});
    parser.process(app);
    if (parser.isSet(role)) {
        window_driver::switch_off_update_checks();
        const QStringList list = parser.value(levels).split(',');
        if (parser.value(role) == QLatin1String("remote"))
            return remote_viewer(
                parser.value(broker_port).toInt(), list, parser.value(seconds).toDouble());
        return direct_viewer(list, parser.value(rate).toInt(), parser.value(seconds).toDouble());
    }
    Run_options o;
    o.viewers = parser.value(viewers).toInt();
    o.units = parser.value(units).toInt();
    o.rate_hz = parser.value(rate).toInt();
    o.seconds = parser.value(seconds).toDouble();
    return run_benchmark(o);
}
