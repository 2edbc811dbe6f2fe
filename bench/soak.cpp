// SPDX-License-Identifier: GPL-3.0-or-later
// Soak run: several simulated units stream to their links while a random fault
// hits one of them every few seconds, and every unit is recorded as the viewer
// records it. Prints the faults survived by kind, the samples sent against
// those filed and those the recording files hold once read back (a gap is
// allowed only in a declared outage), and this process's resident memory and
// open descriptors at the start and the end. Exit code 0 when nothing was lost
// outside an outage, no sample was filed or recorded twice and the descriptors
// stayed level.
#include "bench/process_figures.h"
#include "bench/soak_recording.h"
#include "bench/soak_sim.h"
#include "bench/soak_unit.h"
#include "link/dcct_data.h"
#include "record/recorder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QMap>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct Soak_options
{
    double minutes = 2.0;
    int units = 4;
    int rate_hz = 1000;
    double gap_min_s = 2.0;
    double gap_max_s = 5.0;
    bool serial = false;
    quint32 seed = 1;
    QString folder; // of the recordings, kept; empty: a temporary one
};

bool parse(const QCoreApplication &app, Soak_options &options)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Streams from simulated units while random faults hit one of them every few seconds."));
    parser.addHelpOption();
    const QCommandLineOption minutes(QStringLiteral("minutes"),
        QStringLiteral("Length of the run (default 2)."), QStringLiteral("M"));
    const QCommandLineOption units(QStringLiteral("units"),
        QStringLiteral("Simulated units (default 4)."), QStringLiteral("N"));
    const QCommandLineOption rate(QStringLiteral("rate"),
        QStringLiteral("Sample rate of every unit in hertz (default 1000)."), QStringLiteral("HZ"));
    const QCommandLineOption gap(QStringLiteral("fault-gap"),
        QStringLiteral("Seconds between two faults, drawn from MIN..MAX (default 2..5)."),
        QStringLiteral("MIN..MAX"));
    const QCommandLineOption serial(QStringLiteral("serial"),
        QStringLiteral("Reach the units over pseudo-terminals instead of TCP."));
    const QCommandLineOption seed(QStringLiteral("seed"),
        QStringLiteral("Seed of the fault choice (default 1)."), QStringLiteral("S"));
    const QCommandLineOption folder(QStringLiteral("folder"),
        QStringLiteral("Keep the recordings in this folder (default: a temporary one, removed)."),
        QStringLiteral("DIR"));
    parser.addOptions({minutes, units, rate, gap, serial, seed, folder});
    parser.process(app);
    bool ok = true;
    if (parser.isSet(minutes))
        options.minutes = parser.value(minutes).toDouble(&ok);
    if (ok && parser.isSet(units))
        options.units = parser.value(units).toInt(&ok);
    if (ok && parser.isSet(rate))
        options.rate_hz = parser.value(rate).toInt(&ok);
    if (ok && parser.isSet(seed))
        options.seed = parser.value(seed).toUInt(&ok);
    if (ok && parser.isSet(gap)) {
        const QStringList bounds = parser.value(gap).split(QStringLiteral(".."));
        bool low_ok = false;
        bool high_ok = false;
        if (bounds.size() == 2) {
            options.gap_min_s = bounds[0].toDouble(&low_ok);
            options.gap_max_s = bounds[1].toDouble(&high_ok);
        }
        ok = low_ok && high_ok && options.gap_min_s > 0 && options.gap_max_s >= options.gap_min_s;
    }
    ok = ok && options.minutes > 0 && options.minutes < 100000 && options.units >= 1
        && options.units <= 16 && options.rate_hz >= 1 && options.rate_hz <= 100000;
    if (!ok)
        std::fprintf(stderr, "soak: bad option value\n");
    options.serial = parser.isSet(serial);
    options.folder = parser.value(folder);
    return ok;
}

// The faults the soak orders and what each declares to the unit's bookkeeping.
const char *const fault_kinds[]
    = {"garbage", "ack", "overlong", "silence", "cut", "restart-counter", "close", "reset"};

QByteArray fault_order(const QByteArray &kind, QRandomGenerator &random)
{
    // Only these two kinds carry a number: 200 to 1999 for silence and 500 to 2999 for cut, as
    // bounded() leaves out its upper limit. The other kinds are ordered by name alone and draw
    // nothing.
    if (kind == "silence")
        return kind + ' ' + QByteArray::number(200 + random.bounded(1800));
    if (kind == "cut")
        return kind + ' ' + QByteArray::number(500 + random.bounded(2500));
    return kind;
}

// The files the recorder opened for each unit, in order, and whether the last is open.
struct Recorded_files
{
    QStringList paths;
    bool open = false;
};

void print_process(const char *when, qint64 rss_kib, int fds, qint64 sim_rss_kib)
{
    std::printf("%-6s resident %lld KiB, open descriptors %d (simulator resident %lld KiB)\n", when,
        rss_kib, fds, sim_rss_kib);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    Soak_options options;
    if (!parse(app, options))
        return 2;
    register_dcct_data_metatype();
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    QTemporaryDir links;
    Soak_sim sim;
    QStringList arguments {QStringLiteral("--units"), QString::number(options.units)};
    if (options.serial)
        arguments << QStringLiteral("--serial") << QStringLiteral("--serial-link")
                  << links.filePath(QStringLiteral("unit-"));
    else
        arguments << QStringLiteral("--port") << QStringLiteral("0")
                  << QStringLiteral("--first-address") << QStringLiteral("127.0.60.1");
    if (!sim.start(QStringLiteral(KORVEX_SIM_PATH), arguments)) {
        std::fprintf(stderr, "soak: the simulator did not start\n");
        return 1;
    }

    QTemporaryDir temporary_recordings;
    const QString recordings
        = options.folder.isEmpty() ? temporary_recordings.path() : options.folder;
    Recorder recorder;
    recorder.set_folder(recordings);
    // A full disk ends the files with a warning, which then shows as a loss.
    recorder.set_free_space_limit(qint64(1) << 30);
    Recording_storage storage;
    storage.compressed = true; // eight units at 100 kHz for half an hour fill a disk otherwise
    recorder.set_storage(storage);
    recorder.set_program_version(QStringLiteral("soak"));
    QHash<const Dcct_thread *, Recorded_files> files;
    QObject::connect(&recorder, &Recorder::file_state, &app,
        [&files](const Dcct_thread *unit, const QString &path, qint64, bool open) {
            Recorded_files &f = files[unit];
            if (!f.paths.contains(path))
                f.paths.append(path);
            f.open = open;
        });
    QStringList recorder_warnings;
    QObject::connect(&recorder, &Recorder::warning, &app,
        [&recorder_warnings](
            const Dcct_thread *, const QString &text) { recorder_warnings.append(text); });

    std::vector<std::unique_ptr<Soak_unit>> units;
    for (int i = 0; i < sim.units.size(); ++i) {
        const Soak_sim::Unit &u = sim.units[i];
        units.push_back(std::make_unique<Soak_unit>(
            i, !options.serial, u.address, u.port, u.link, options.rate_hz, &recorder));
        units.back()->start();
    }
    const auto all_streaming = [&] {
        for (const auto &unit : units) {
            if (!unit->ready_for_fault())
                return false;
        }
        return true;
    };
    if (!QTest::qWaitFor(all_streaming, 30000)) {
        std::fprintf(stderr, "soak: not every unit came to stream\n");
        return 1;
    }
    // Settle first, so start-up allocations do not count as growth.
    QTest::qWait(2000);
    const qint64 rss_start = resident_kib();
    const int fds_start = open_fds();
    const qint64 sim_rss_start = resident_kib(sim.pid());
    print_process("start", rss_start, fds_start, sim_rss_start);

    QRandomGenerator random(options.seed);
    QMap<QByteArray, int> survived;
    QMap<QByteArray, int> skipped;
    QElapsedTimer run;
    run.start();
    const qint64 run_ms = qint64(options.minutes * 60000);
    qint64 next_report_ms = 60000;
    int refused = 0;
    while (run.elapsed() < run_ms) {
        const int gap_ms = int(1000
            * (options.gap_min_s
                + random.generateDouble() * (options.gap_max_s - options.gap_min_s)));
        QTest::qWait(int(std::min<qint64>(gap_ms, std::max<qint64>(1, run_ms - run.elapsed()))));
        if (run.elapsed() >= run_ms)
            break;
        const QByteArray kind = fault_kinds[random.bounded(int(std::size(fault_kinds)))];
        const int target = random.bounded(int(units.size()));
        Soak_unit &unit = *units[size_t(target)];
        if (!unit.ready_for_fault()) {
            ++skipped[kind];
            continue;
        }
        if (kind == "close" || kind == "reset")
            unit.declare_hang_up();
        else if (kind == "restart-counter")
            unit.declare_restart();
        else if (kind == "overlong")
            unit.declare_overlong();
        const QByteArray order = QByteArray::number(target) + ' ' + fault_order(kind, random);
        if (sim.order(order))
            ++survived[kind];
        else
            ++refused;
        if (run.elapsed() >= next_report_ms) {
            next_report_ms += 60000;
            int faults = 0;
            for (int n : survived)
                faults += n;
            std::printf("  %3lld min: %d faults, resident %lld KiB, open descriptors %d\n",
                run.elapsed() / 60000, faults, resident_kib(), open_fds());
        }
    }

    // Let the last outage close, then stop every unit so that all it sent is in.
    const bool settled = QTest::qWaitFor(all_streaming, 20000);
    const qint64 rss_end = resident_kib();
    const int fds_end = open_fds();
    const qint64 sim_rss_end = resident_kib(sim.pid());
    int not_stopped = 0;
    for (const auto &unit : units)
        not_stopped += unit->stop_acquisition(10000) ? 0 : 1;
    QTest::qWait(500);
    const QVector<Soak_sim::Unit_counts> sent = sim.counts();
    // A stopped acquisition ends its file once the recorder has written all of it.
    const bool files_ended = QTest::qWaitFor(
        [&] {
            for (const auto &unit : units) {
                if (files.value(unit->link_thread()).open)
                    return false;
            }
            return true;
        },
        30000);
    for (const auto &unit : units)
        recorder.finish(unit->link_thread());

    std::printf("soak: %d units at %d Hz over %s for %.1f min, a fault every %.1f..%.1f s\n",
        int(units.size()), options.rate_hz, options.serial ? "pseudo-terminals" : "TCP",
        run.elapsed() / 60000.0, options.gap_min_s, options.gap_max_s);
    std::printf("faults survived by kind:");
    int total_faults = 0;
    for (auto it = survived.cbegin(); it != survived.cend(); ++it) {
        std::printf(" %s %d", it.key().constData(), it.value());
        total_faults += it.value();
    }
    std::printf(" (total %d", total_faults);
    int total_skipped = 0;
    for (int n : skipped)
        total_skipped += n;
    std::printf(
        ", %d skipped while the unit was in an outage, %d refused)\n", total_skipped, refused);

    qint64 missing_outside = 0;
    qint64 repeated = 0;
    std::printf("%-5s %12s %12s %14s %14s %9s %9s\n", "unit", "sent", "filed", "missing/outage",
        "missing/other", "repeated", "reconnect");
    for (size_t i = 0; i < units.size(); ++i) {
        const Soak_unit::Figures &f = units[i]->figures();
        std::printf("%-5zu %12lld %12lld %14lld %14lld %9lld %9d\n", i,
            i < size_t(sent.size()) ? sent[int(i)].sent : -1, f.filed, f.missing_in_outages,
            f.missing_outside, f.repeated, f.reconnections);
        missing_outside += f.missing_outside;
        repeated += f.repeated;
    }

    std::printf("recorded to %s%s\n", qPrintable(recordings),
        options.folder.isEmpty() ? " (removed at the end)" : "");
    qint64 lost_outside = 0;
    qint64 duplicates = 0;
    int unreadable = 0;
    // sent-recorded: lines written and not recorded; the lost counters also
    // count those a unit never wrote while it was cut off or silent.
    std::printf("%-5s %12s %12s %12s %13s %14s %14s %10s %6s\n", "unit", "sent", "filed",
        "recorded", "sent-recorded", "lost/outage", "lost/other", "duplicates", "files");
    for (size_t i = 0; i < units.size(); ++i) {
        const Soak_unit &unit = *units[i];
        const qint64 last_sent = i < size_t(sent.size()) ? sent[int(i)].last : 0;
        const Recorded_figures r = check_recordings(files.value(unit.link_thread()).paths,
            unit.excused_gaps(), unit.countings(), last_sent);
        const qint64 lines = i < size_t(sent.size()) ? sent[int(i)].sent : -1;
        std::printf("%-5zu %12lld %12lld %12lld %13lld %14lld %14lld %10lld %6d\n", i, lines,
            unit.figures().filed, r.recorded, lines - r.recorded, r.lost_in_outages, r.lost_outside,
            r.duplicates, r.files);
        for (const QString &problem : r.problems)
            std::printf("  unit %zu: %s\n", i, qPrintable(problem));
        lost_outside += r.lost_outside;
        duplicates += r.duplicates;
        unreadable += r.unreadable_files;
    }
    for (const QString &warning : recorder_warnings)
        std::printf("  %s\n", qPrintable(warning));
    if (!files_ended)
        std::printf("  not every recording file ended after the stop\n");

    print_process("start", rss_start, fds_start, sim_rss_start);
    print_process("end", rss_end, fds_end, sim_rss_end);
    QStringList anomalies;
    for (const auto &unit : units)
        anomalies += unit->anomalies;
    for (int i = 0; i < anomalies.size() && i < 20; ++i)
        std::printf("  %s\n", qPrintable(anomalies[i]));
    if (anomalies.size() > 20)
        std::printf("  ... %d more\n", int(anomalies.size()) - 20);

    if (!settled)
        std::printf("  not every unit was streaming again at the end\n");
    const bool passed = settled && missing_outside == 0 && repeated == 0 && fds_end <= fds_start
        && not_stopped == 0 && files_ended && lost_outside == 0 && duplicates == 0
        && unreadable == 0 && recorder_warnings.isEmpty();
    std::printf("soak %s\n", passed ? "passed" : "FAILED");
    units.clear();
    return passed ? 0 : 1;
}
