// SPDX-License-Identifier: GPL-3.0-or-later
// The window's thread blocked while units stream: the real main window, driven through its
// buttons, records korvex-sim's units at 100 kHz (current only) while its thread sleeps for
// each of the given times. Prints per run the samples the units sent, the samples in the
// recording files (and whether their counters run without a gap), the points the plot drew,
// and whether any unit overflowed its buffer or showed an error. Run it under a display:
//   xvfb-run -a -s "-screen 0 1600x1200x24" build/bench/gui-blocked
// --blocked and --units shorten it (default 0,5,30,120 s at 2 and 8 units).

#include "app/main_window.h"
#include "bench/event_waits.h"
#include "link/dcct_thread.h"
#include "record/record_settings.h"
#include "resources/version.h"
#include "tests/record/h5_reader.h"

#include "tests/app/window_driver.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTextStream>
#include <QThread>
#include <qcustomplot.h>

namespace {

// The simulator with its control channel, which tells what each unit sent.
class Sim
{
public:
    // Returns once the simulator has printed "ready"; by then units holds the address and port of
    // the units it announced, in the order printed.
    bool start(const QString &program, int count, const QString &first_address)
    {
        process.setProgram(program);
        process.setArguments({"--units", QString::number(count), "--port", "0", "--first-address",
            first_address, "--control"});
        // The simulator's errors go straight to the bench's own stderr, while its stdout stays
        // readable for read_line.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start();
        if (!process.waitForStarted(5000))
            return false;
        static const QRegularExpression unit(QStringLiteral("^unit \\d+ tcp (\\S+):(\\d+)$"));
        for (;;) {
            const QString line = QString::fromLocal8Bit(read_line());
            // Empty stands for a time-out, an ended process or a blank line; all three count as a
            // failed start.
            if (line.isEmpty())
                return false;
            if (line == QLatin1String("ready"))
                return true;
            const QRegularExpressionMatch match = unit.match(line);
            if (match.hasMatch())
                units.append({match.captured(1), match.captured(2)});
        }
    }
    // Asks first and kills after 5 s. The last wait lets the process end before the QProcess
    // member is destroyed, also when run returns early.
    ~Sim()
    {
        process.terminate();
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished(5000);
    }
    // Per unit: the sample lines sent and the last counter sent (equal when none was dropped).
    QVector<QPair<qint64, qint64>> stats()
    {
        // Starts as pairs of zeros, which a unit without a usable answer keeps.
        QVector<QPair<qint64, qint64>> all(units.size());
        process.write("stats\n");
        process.waitForBytesWritten(1000);
        // Reads one line per unit, but files it under the number in the line, so the answers may
        // come in another order.
        for (int i = 0; i < units.size(); ++i) {
            const QByteArrayList words = read_line().split(' ');
            if (words.size() == 6 && words[0] == "stats" && words[1].toInt() < all.size())
                all[words[1].toInt()] = {words[3].toLongLong(), words[5].toLongLong()};
        }
        return all;
    }
    QList<QPair<QString, QString>> units;

private:
    QByteArray read_line()
    {
        // Output can arrive in pieces, so it waits until a whole line is there. The 5 s apply to
        // each piece and not to the line as a whole.
        while (!process.canReadLine())
            if (!process.waitForReadyRead(5000))
                return {};
        return process.readLine().trimmed();
    }
    QProcess process;
};

// The totals of one run over its units. run adds to them, so it needs a fresh one each time.
struct Figures
{
    qint64 sent = 0;
    qint64 recorded = 0;
    qint64 plotted = 0;
    qint64 lost_at_unit = 0;
    int units_in_error = 0;
    // Starts true and is cleared by the first gap, so it also stays true when nothing was
    // recorded; read it together with recorded.
    bool gapless = true;
    int drop_messages = 0;
};

bool run(const QString &sim_program, int units, int blocked_s, QTextStream &out, Figures &f)
{
    Sim sim;
    if (!sim.start(sim_program, units, QStringLiteral("127.0.98.1"))) {
        out << "korvex-sim did not start\n";
        return false;
    }
    const QString folder = Record_settings::folder();
    QDir(folder).removeRecursively();
    // Each window starts with an empty table, not the rows the last one left behind.
    window_driver::forget_remembered_rows();
    {
        MainWindow window;
        window.setWindowTitle(application_title());
        window.show();
        QObject::connect(
            window.statusBar(), &QStatusBar::messageChanged, &window, [&f](const QString &text) {
                if (text.contains(QLatin1String("the plot fell behind")))
                    ++f.drop_messages;
            });
        for (int u = 0; u < units; ++u) {
            const int row
                = window_driver::add_row(window, {false, sim.units[u].first}, sim.units[u].second);
            if (!window_driver::connect_row(window, row)) {
                out << "unit " << u << " did not connect\n";
                return false;
            }
            Dcct_thread *thread = window.dcct_threads().at(row);
            thread->enqueue_command(Command_id::set_frequency, QStringLiteral("100000"));
            thread->enqueue_command(Command_id::set_acq_type, QStringLiteral("000"));
            thread->enqueue_command(Command_id::query_status);
        }
        for (Dcct_thread *thread : window.dcct_threads())
            if (!wait_for([&] { return thread->queue_length() == 0; }, 10000)) {
                out << "a unit did not take its settings\n";
                return false;
            }
        const auto all_faces = [&](const QString &face) {
            for (int u = 0; u < units; ++u)
                if (window_driver::button(window, u, Column::acquisition)->text() != face)
                    return false;
            return true;
        };
        for (int u = 0; u < units; ++u)
            window_driver::button(window, u, Column::acquisition)->click();
        if (!wait_for([&] { return all_faces(QStringLiteral("STOP ACQ")); }, 10000)) {
            out << "the units did not start\n";
            return false;
        }
        run_events_for(2000);
        QThread::sleep(unsigned(blocked_s));
        run_events_for(2000);
        for (int u = 0; u < units; ++u)
            window_driver::button(window, u, Column::acquisition)->click();
        if (!wait_for([&] { return all_faces(QStringLiteral("Acquire")); }, 60000)) {
            out << "the units did not stop\n";
            return false;
        }
        auto *plot = window.findChild<QCustomPlot *>(QStringLiteral("customPlot"));
        for (int u = 0; u < units; ++u) {
            f.plotted += plot->graph(4 * u)->data()->size();
            if (window.dcct_threads().at(u)->snapshot().error)
                ++f.units_in_error;
        }
        // The window goes first: every file is closed when it is gone.
    }
    for (const auto &unit : sim.stats()) {
        f.sent += unit.first;
        f.lost_at_unit += unit.second - unit.first;
    }
    for (const QString &name : QDir(folder).entryList({"*.h5"}, QDir::Files)) {
        const H5_reader file(QDir(folder).filePath(name));
        const QVector<quint64> counters = file.counters();
        f.recorded += counters.size();
        for (int i = 1; i < counters.size(); ++i)
            if (counters[i] != counters[i - 1] + 1)
                f.gapless = false;
    }
    QDir(folder).removeRecursively();
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Blocks the real main window's thread while korvex-sim's units stream at 100 kHz and "
        "prints the samples sent, recorded and plotted."));
    parser.addHelpOption();
    const QCommandLineOption sim("sim", "korvex-sim to run.", "PATH", KORVEX_SIM_PATH);
    const QCommandLineOption blocked(
        "blocked", "Seconds the window's thread is blocked, per run.", "LIST", "0,5,30,120");
    const QCommandLineOption units_option("units", "Units streaming, per run.", "LIST", "2,8");
    parser.addOptions({sim, blocked, units_option});
    parser.process(app);
    // The operator's settings and recordings stay untouched; updates are not checked.
    const QString home = QDir::temp().filePath("korvex-gui-blocked-bench");
    // Clears what an aborted bench left behind. The name is fixed, so two benches running at once
    // would share and delete the same folder.
    QDir(home).removeRecursively();
    // Both paths are set before the first call below that touches settings; in the other order
    // that call could reach the operator's own.
    qputenv("XDG_CONFIG_HOME", (home + "/config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home + "/data").toLocal8Bit());
    window_driver::switch_off_update_checks();
    window_driver::forget_remembered_rows();
    Record_settings::set_enabled(true);

    QTextStream out(stdout);
    out << "units  blocked_s        sent    recorded  gapless  lost_at_unit  unit_errors     "
           "plotted  drop_messages\n";
    out.flush();
    bool ok = true;
    // Runs every unit count with every blocked time. The defaults make 8 runs, whose sleeps alone
    // take 2 x 155 = 310 s.
    for (const QString &u : parser.value(units_option).split(',')) {
        for (const QString &b : parser.value(blocked).split(',')) {
            Figures f;
            // A failed run prints no row of figures and the next one still goes ahead, but the
            // exit code becomes 1.
            if (!run(parser.value(sim), u.toInt(), b.toInt(), out, f)) {
                ok = false;
                continue;
            }
            out << QStringLiteral("%1  %2  %3  %4  %5  %6  %7  %8  %9\n")
                       .arg(u, 5)
                       .arg(b, 9)
                       .arg(f.sent, 10)
                       .arg(f.recorded, 10)
                       .arg(f.gapless ? "yes" : "no", 7)
                       .arg(f.lost_at_unit, 12)
                       .arg(f.units_in_error, 11)
                       .arg(f.plotted, 10)
                       .arg(f.drop_messages, 13);
            // Shows each row as soon as its run is over, since the next can take minutes.
            out.flush();
        }
    }
    QDir(home).removeRecursively();
    return ok ? 0 : 1;
}
