// Streaming benchmark: korvex-sim streams at 1 kHz, 10 kHz and 100 kHz over loopback into a real
// Dcct_thread; prints, per rate, samples filed / sent, the receiving thread's and the
// simulator's CPU use, and the receiving thread's CPU cost per line (everything it does while
// streaming: socket reads, read_stream, acquire_current, the signals) against a bare
// std::from_chars parser of the same stream.

#include "baseline_parser.h"
#include "dcct_data.h"
#include "sim_launcher.h"
#include "stream_run.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

double thread_cpu_now()
{
    timespec now {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// CPU ns per line of the baseline parser on bytes: the median of several passes, each long
// enough to time, so a busy machine shifts it as little as it can.
double baseline_ns_per_line(const QByteArray &bytes)
{
    Baseline_parser parser;
    std::vector<double> passes;
    for (int pass = 0; pass < 7; ++pass) {
        qint64 lines = 0;
        const double start = thread_cpu_now();
        do
            lines += parser.parse(bytes);
        while (thread_cpu_now() - start < 0.05 && lines > 0);
        if (lines == 0)
            return 0.0;
        passes.push_back((thread_cpu_now() - start) * 1e9 / double(lines));
    }
    std::sort(passes.begin(), passes.end());
    return passes[passes.size() / 2];
}

} // namespace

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
    parser.addOptions({sim, seconds, rates, address});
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
    return all_started ? 0 : 1;
}
