// SPDX-License-Identifier: GPL-3.0-or-later
// Streaming benchmark: korvex-sim streams at 1 kHz, 10 kHz and 100 kHz over loopback into a real
// Dcct_thread; prints, per rate, samples filed / sent, the receiving thread's and the
// simulator's CPU use, and the receiving thread's CPU cost per line (everything it does while
// streaming: socket reads, read_stream, acquire_current, the signals) against a bare
// std::from_chars parser of the same stream, measured in the same run. Then a fast stand-in
// unit (Line_sender) streams at rising rates beyond the simulator's to find the highest rate
// one link takes without a gap: the rate the sender reached in the fastest run in which every
// line was filed once, and whether the sender, not the link, was the limit there.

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
        out << "\nfast stand-in unit (current only, lines of about 16 bytes)\n"
               "target_lines_per_s\tachieved_lines_per_s\tsent\tfiled\tgaps\trepeats"
               "\trx_cpu_s_per_s\trx_ns_per_line\tgap_free\n";
        out.flush();
        qint64 highest = 0; // lines/s the sender reached in the fastest gap-free run
        bool highest_sender_limited = false;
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
            const double achieved = sender.streaming_seconds() > 0
                ? double(sender.lines_sent()) / sender.streaming_seconds()
                : 0.0;
            // Gap-free: every line the unit sent filed once. The stand-in may fall short of the
            // target; the rate the link filed without a gap is then the rate the sender reached.
            const bool gap_free = f.gaps == 0 && f.repeats == 0 && f.filed == sender.lines_sent();
            const bool sender_limited = achieved < 0.97 * rate;
            if (gap_free && qint64(achieved) > highest) {
                highest = qint64(achieved);
                highest_sender_limited = sender_limited;
            }
            out << rate << '\t' << qint64(achieved) << '\t' << sender.lines_sent() << '\t'
                << f.filed << '\t' << f.gaps << '\t' << f.repeats << '\t'
                << QString::number(f.receiver_cpu_per_second, 'f', 3) << '\t'
                << QString::number(f.receiver_ns_per_line, 'f', 0) << '\t'
                << (gap_free ? "yes" : "no") << (sender_limited ? " (sender below target)" : "")
                << '\n';
            out.flush();
        }
        out << "highest gap-free rate of one link: " << highest << " lines/s"
            << (highest_sender_limited
                       ? " (the sender's limit: the link filed every line the stand-in reached)"
                       : "")
            << "\n";
    }
    return all_started ? 0 : 1;
}
