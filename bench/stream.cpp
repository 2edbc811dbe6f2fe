// SPDX-License-Identifier: GPL-3.0-or-later
// Streaming benchmark: korvex-sim streams at 1 kHz, 10 kHz and 100 kHz over loopback into a real
// Dcct_thread; prints, per rate, samples filed / sent, the receiving thread's and the
// simulator's CPU use, and the receiving thread's CPU cost per line (everything it does while
// streaming: socket reads, read_stream, acquire_current, the signals) against a bare
// std::from_chars parser of the same stream, measured in the same run. Then a fast stand-in
// unit (Line_sender), paced by its own clock, streams current-only lines at rising rates: per
// rate the link's cost per line against the tight parser's on the same lines, the receiving
// thread's own ceiling, and which side limited when the target was not reached.

#include "bench/baseline_parser.h"
#include "bench/line_sender.h"
#include "bench/sim_launcher.h"
#include "bench/stream_run.h"
#include "link/dcct_data.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

#include <unistd.h>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    register_dcct_data_metatype();
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Streams from korvex-sim into a Dcct_thread at several rates and prints the figures."));
    parser.addHelpOption();
    const QCommandLineOption sim("sim", "korvex-sim to run.", "PATH", KORVEX_SIM_PATH);
    const QCommandLineOption seconds("seconds", "Streaming time per rate (default 5).", "S", "5");
    const QCommandLineOption rates("rates",
        "Comma-separated rates in Hz (default 1000,10000,100000).", "LIST", "1000,10000,100000");
    const QCommandLineOption address(
        "address", "Loopback address for the simulator (default 127.0.99.1).", "A", "127.0.99.1");
    const QCommandLineOption sweep("sweep",
        "Comma-separated rates in lines/s for the fast stand-in unit (default "
        "250000,500000,1000000,2000000,4000000,8000000); empty to skip.",
        "LIST", "250000,500000,1000000,2000000,4000000,8000000");
    const QCommandLineOption sweep_seconds(
        "sweep-seconds", "Streaming time per sweep rate (default 3).", "S", "3");
    parser.addOptions({sim, seconds, rates, address, sweep, sweep_seconds});
    parser.process(app);

    Sim_launcher launcher;
    if (!launcher.start(
            parser.value(sim), {"--port", "0", "--first-address", parser.value(address)})) {
        std::fprintf(stderr, "bench: korvex-sim did not start\n");
        return 1;
    }

    QTextStream out(stdout);
    out << "rate_hz\tseconds\tsent\tfiled\tfiled/sent\tgaps\trepeats\trx_cpu_s_per_s"
           "\tsim_cpu_s_per_s\trx_ns_per_line\tbaseline_ns_per_line\trx/baseline\n";
    out.flush();
    bool all_started = true;
    for (const QString &rate_text : parser.value(rates).split(',')) {
        const int rate = rate_text.toInt();
        const Stream_figures f = run_stream(launcher.address(), launcher.port(), launcher.pid(),
            rate, parser.value(seconds).toDouble());
        if (!f.started) {
            out << rate << "\tthe acquisition did not start\n";
            all_started = false;
            continue;
        }
        const QByteArray same_stream = capture_stream(launcher.address(), launcher.port(), 1.0);
        const double baseline = baseline_ns_per_line(same_stream);
        out << rate << '\t' << QString::number(f.seconds, 'f', 2) << '\t' << f.sent << '\t'
            << f.filed << '\t'
            << QString::number(f.sent > 0 ? double(f.filed) / double(f.sent) : 0.0, 'f', 3) << '\t'
            << f.gaps << '\t' << f.repeats << '\t'
            << QString::number(f.receiver_cpu_per_second, 'f', 3) << '\t'
            << QString::number(f.sim_cpu_per_second, 'f', 3) << '\t'
            << QString::number(f.receiver_ns_per_line, 'f', 0) << '\t'
            << QString::number(baseline, 'f', 0) << '\t'
            << QString::number(baseline > 0 ? f.receiver_ns_per_line / baseline : 0.0, 'f', 2)
            << '\n';
        out.flush();
    }

    if (!parser.value(sweep).isEmpty()) {
        // The tight parser's figure for the stand-in's own lines, measured in this run.
        QByteArray stand_in_lines;
        for (int n = 1; n <= 1000000; ++n)
            stand_in_lines += QByteArray::number(n) + " 00 1.25\r";
        const double tight = baseline_ns_per_line(stand_in_lines);
        out << "\nfast stand-in unit (current only, lines of about 16 bytes); tight parser "
            << QString::number(tight, 'f', 1)
            << " ns/line\n"
               "target_lines_per_s\tachieved_lines_per_s\tsent\tfiled\tgaps\trepeats"
               "\trx_cpu_s_per_s\trx_ns_per_line\trx/tight\trx_ceiling_lines_per_s"
               "\theld_back_s_per_s\tgap_free\tlimited_by\n";
        out.flush();
        qint64 highest = 0; // lines/s the sender reached in the fastest gap-free run
        for (const QString &rate_text : parser.value(sweep).split(',')) {
            const int rate = rate_text.toInt();
            Line_sender sender;
            if (!sender.start(QStringLiteral("127.0.99.2"))) {
                out << rate << "\tthe stand-in unit did not start\n";
                all_started = false;
                break;
            }
            const Stream_figures f
                = run_stream(QStringLiteral("127.0.99.2"), QString::number(sender.port()),
                    ::getpid(), rate, parser.value(sweep_seconds).toDouble());
            if (!f.started) {
                out << rate << "\tthe acquisition did not start\n";
                all_started = false;
                continue;
            }
            const double streamed = sender.streaming_seconds();
            const double achieved = streamed > 0 ? double(sender.lines_sent()) / streamed : 0.0;
            const double held = streamed > 0 ? sender.held_back_seconds() / streamed : 0.0;
            // Gap-free: every line the unit sent filed once.
            const bool gap_free = f.gaps == 0 && f.repeats == 0 && f.filed == sender.lines_sent();
            // The sender keeps its own clock: falling short of the target with its socket full
            // for a tenth of the time or more means the receiver held it back.
            const char *limited_by = achieved >= 0.97 * rate ? "none (target reached)"
                : held >= 0.1                                ? "receiver"
                                                             : "sender";
            if (gap_free && qint64(achieved) > highest)
                highest = qint64(achieved);
            const double ceiling = f.receiver_ns_per_line > 0 ? 1e9 / f.receiver_ns_per_line : 0.0;
            out << rate << '\t' << qint64(achieved) << '\t' << sender.lines_sent() << '\t'
                << f.filed << '\t' << f.gaps << '\t' << f.repeats << '\t'
                << QString::number(f.receiver_cpu_per_second, 'f', 3) << '\t'
                << QString::number(f.receiver_ns_per_line, 'f', 1) << '\t'
                << QString::number(tight > 0 ? f.receiver_ns_per_line / tight : 0.0, 'f', 2) << '\t'
                << qint64(ceiling) << '\t' << QString::number(held, 'f', 2) << '\t'
                << (gap_free ? "yes" : "no") << '\t' << limited_by << '\n';
            out.flush();
        }
        out << "highest gap-free rate of one link: " << highest << " lines/s\n"
            << "(rx_ceiling: what the receiving thread would take with a whole core, from its "
               "own CPU per line)\n";
    }
    return all_started ? 0 : 1;
}
