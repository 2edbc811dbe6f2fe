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
#include "bench/remote_viewer_role.h"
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

using namespace remote_bench;

namespace {

constexpr double lag_p99_target_ms = 10.0;
constexpr double lag_max_target_ms = 50.0;
constexpr double cpu_ratio_target = 1.5;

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
            << late_beat_ms << " ms late, " << f.value("late_for_cpu").toInt()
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
        << late_beat_ms << " ms late, " << direct.value("late_for_cpu").toInt()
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
