// SPDX-License-Identifier: GPL-3.0-or-later
// Figures of continuous recording: the recorder alone on synthetic 100 kHz batches (CPU per
// sample, bytes on disk per sample, plain and with shuffle+deflate), then 8 simulated units at
// 100 kHz recorded end to end with every file checked sample for sample.
#include "bench/event_waits.h"
#include "link/sample_batch.h"
#include "record/recorder.h"

#include <hdf5.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <cmath>
#include <memory>
#include <random>
#include <sys/resource.h>
#include <vector>

namespace {

// Measures the recorder in two settings and then checks it against live links. In the first two
// runs tick() builds batches in memory and recorder_alone() feeds them straight to a Recorder,
// with no link running. In the third, Sim_units starts the simulator, end_to_end() attaches a
// recorder to one link thread per unit, and check_counters() reads the finished files back to
// compare them with the counters seen on the way. Both kinds of run take CPU time as the
// difference of two cpu_seconds() calls and report through this one stream.
QTextStream out(stdout);

double cpu_seconds()
{
    // User and system time of all threads of this process are added up, so link threads count; the
    // simulator is a process of its own and does not.
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// One tick of a unit at 100 kHz with all three temperatures, values as a unit gives them:
// a current with noise in its last digits, temperatures that change slowly.
Sample_batch tick(const Dcct_thread *unit, quint64 first, int count, std::mt19937 &random)
{
    std::normal_distribution<double> noise(0.0, 0.002);
    Sample_batch b;
    b.unit = unit;
    b.unit_name = QStringLiteral("KORVEX-%1").arg(quintptr(unit) % 97);
    b.frequency = 100000.0;
    b.acq_type = 7;
    b.time_base = 1.8e9;
    b.acquisition = 1;
    for (int i = 0; i < count; ++i) {
        // Counter and time both derive from n, so consecutive calls join without a gap if first
        // goes on where the last batch ended. Counter 100000 lies 1.0 s after the time base.
        const quint64 n = first + quint64(i);
        b.counter.append(n);
        b.time.append(b.time_base + n / 1e5);
        b.seconds.append(n / 1e5);
        b.current.append(std::round((12.5 + noise(random)) * 1e4) / 1e4);
        b.head_temp.append(35.0 + std::round(std::sin(n * 1e-6) * 100) / 100);
        b.ext_temp.append(22.5);
        // The integer division makes this a step: 41.00 for counters below 50000, 41.01 up to
        // 99999, then 41.00 again, a change every half second.
        b.adc_temp.append(41.0 + (n / 50000) % 2 * 0.01);
        b.status.append(0);
    }
    return b;
}

// Counters of a file: how many, whether they run without gap from the first, the last one.
struct Counter_check
{
    qint64 count = 0;
    bool continuous = false;
    quint64 first = 0;
    quint64 last = 0;
};

Counter_check check_counters(const QString &path)
{
    Counter_check check;
    // A file that cannot be opened leaves the result at its defaults, count 0 and not continuous,
    // which the caller counts as a failure.
    const hid_t file = H5Fopen(QFile::encodeName(path).constData(), H5F_ACC_RDONLY, H5P_DEFAULT);
    if (file < 0)
        return check;
    const hid_t dataset = H5Dopen2(file, "counter", H5P_DEFAULT);
    const hid_t space = H5Dget_space(dataset);
    hsize_t size = 0;
    // Room for one extent only is passed, so the dataset must have one dimension.
    H5Sget_simple_extent_dims(space, &size, nullptr);
    std::vector<quint64> counters(size);
    if (size > 0)
        H5Dread(dataset, H5T_NATIVE_UINT64, H5S_ALL, H5S_ALL, H5P_DEFAULT, counters.data());
    H5Sclose(space);
    H5Dclose(dataset);
    H5Fclose(file);
    check.count = qint64(size);
    // An empty dataset stays continuous with first at 0; the caller's test for a first counter of
    // 1 is what turns it down. A gap (3, 5) and a repeat (3, 3) both clear the flag.
    check.continuous = true;
    for (size_t i = 1; i < counters.size(); ++i)
        if (counters[i] != counters[i - 1] + 1)
            check.continuous = false;
    if (!counters.empty()) {
        check.first = counters.front();
        check.last = counters.back();
    }
    return check;
}

void recorder_alone(bool compressed, int units, double seconds)
{
    QTemporaryDir dir;
    // These threads are never started: each serves as the identity under which the recorder files
    // a unit's batches, and finish() is called with the same pointer. They are declared ahead of
    // the batches, which hold plain pointers to them.
    std::vector<std::unique_ptr<Dcct_thread>> threads;
    for (int u = 0; u < units; ++u)
        threads.push_back(
            std::make_unique<Dcct_thread>(Link_address::ethernet(QStringLiteral("127.0.0.1")), 80));
    // The batches are made first, so that only the recorder's work is measured.
    std::mt19937 random(7);
    const int per_tick = 8000; // 80 ms at 100 kHz
    // Only whole ticks count: 5 s is 500000 samples, 62.5 ticks, cut to 62. With 8 units that
    // makes 62 x 8000 x 8 = 3968000 samples.
    const int ticks = int(seconds * 100000 / per_tick);
    std::vector<Sample_batch> batches;
    // All units get tick t before any gets t + 1, so the recorder has to switch between units at
    // every batch. Counters start at 1: tick 0 holds 1 to 8000, tick 1 holds 8001 to 16000.
    for (int t = 0; t < ticks; ++t)
        for (int u = 0; u < units; ++u)
            batches.push_back(tick(threads[u].get(), quint64(t) * per_tick + 1, per_tick, random));
    const qint64 samples = qint64(ticks) * per_tick * units;

    Recorder recorder;
    recorder.set_folder(dir.path());
    recorder.set_free_space_limit(0);
    Recording_storage storage;
    storage.compressed = compressed;
    recorder.set_storage(storage);
    const double cpu_before = cpu_seconds();
    QElapsedTimer wall;
    wall.start();
    for (const Sample_batch &batch : batches)
        recorder.take_batch(batch);
    qint64 written = 0;
    qint64 bytes = 0;
    for (auto &thread : threads) {
        // Finishing belongs inside the measured span, so work the recorder leaves until the end is
        // counted too. The file size is taken only after it.
        const Recorder::Summary summary = recorder.finish(thread.get());
        written += summary.samples;
        bytes += QFileInfo(summary.path).size();
    }
    const double cpu = cpu_seconds() - cpu_before;
    const double wall_s = wall.elapsed() / 1000.0;
    // Raw payload: 8 bytes per value (current and three temperatures) and the counter.
    const double raw = 8.0 * (1 + 1 + 3);
    out << QStringLiteral("recorder alone, %1: %2 units x %3 samples (%4 s at 100 kHz)\n")
               .arg(compressed ? "shuffle+deflate(1)" : "plain")
               .arg(units)
               .arg(samples / units)
               .arg(seconds);
    // The real-time factor is recorded seconds over wall seconds for all units together: 5 s of
    // data handled in 0.5 s gives 10.
    out << QStringLiteral("  written %1 of %2 samples; CPU %3 ns/sample; wall %4 s (%5x real time "
                          "for %6 units)\n")
               .arg(written)
               .arg(samples)
               .arg(cpu * 1e9 / samples, 0, 'f', 1)
               .arg(wall_s, 0, 'f', 2)
               .arg(seconds / wall_s, 0, 'f', 1)
               .arg(units);
    out << QStringLiteral("  on disk %1 bytes/sample (with time and status) vs raw payload %2 "
                          "bytes/sample: %3\n")
               .arg(double(bytes) / samples, 0, 'f', 2)
               .arg(raw, 0, 'f', 0)
               .arg(double(bytes) / samples / raw, 0, 'f', 2);
    out.flush();
}

// Runs the simulator as a child process and collects address and port of each unit as text. The
// destructor kills it, so the child lives no longer than this object.
struct Sim_units
{
    QProcess process;
    QList<QPair<QString, QString>> units;
    bool start(int count)
    {
        process.start(QStringLiteral(KORVEX_SIM_PATH),
            {"--units", QString::number(count), "--port", "0", "--first-address", "127.0.70.1"});
        if (!process.waitForStarted(5000))
            return false;
        // Output may arrive in pieces, so it is gathered until "ready" turns up. The 5 s limit
        // applies to each wait for more output, not to the whole start.
        QByteArray text;
        while (!text.contains("ready") && process.waitForReadyRead(5000))
            text += process.readAllStandardOutput();
        const QRegularExpression line(QStringLiteral("unit \\d+ tcp ([0-9.]+):(\\d+)"));
        for (auto it = line.globalMatch(QString::fromLatin1(text)); it.hasNext();) {
            const auto match = it.next();
            units.append({match.captured(1), match.captured(2)});
        }
        // Fewer or more unit lines than asked for make the start fail, so the caller may index
        // units from 0 to count - 1.
        return units.size() == count;
    }
    ~Sim_units()
    {
        process.kill();
        process.waitForFinished(5000);
    }
};

void end_to_end(int units, double seconds)
{
    Sim_units sim;
    if (!sim.start(units)) {
        out << "end to end: the simulator did not start\n";
        return;
    }
    QTemporaryDir dir;
    Recorder recorder;
    recorder.set_folder(dir.path());
    recorder.set_free_space_limit(0);
    std::vector<std::unique_ptr<Dcct_thread>> threads;
    std::vector<quint64> highest(units, 0);
    QObject context;
    for (int u = 0; u < units; ++u) {
        auto thread = std::make_unique<Dcct_thread>(
            Link_address::ethernet(sim.units[u].first, sim.units[u].second), 80);
        // Recorder and counter watch are both connected before the thread starts, so neither can
        // miss the first samples.
        recorder.attach(thread.get());
        QObject::connect(
            thread.get(), &Dcct_thread::samples_published, &context,
            [&highest, u](const Sample_batch &b) {
                // The queued connection with a context object of this thread runs the lambda in
                // this thread's event loop, so highest needs no lock. An empty batch has no last
                // counter to read.
                if (!b.isEmpty())
                    highest[u] = std::max(highest[u], b.counter.last());
            },
            Qt::QueuedConnection);
        thread->start();
        threads.push_back(std::move(thread));
    }
    if (!wait_for(
            [&] {
                for (auto &t : threads)
                    if (!t->is_connected)
                        return false;
                return true;
            },
            10000)) {
        out << "end to end: not every unit connected\n";
        return;
    }
    for (auto &t : threads) {
        t->enqueue_command(Command_id::set_frequency, QStringLiteral("100000"));
        t->enqueue_command(Command_id::set_acq_type, QStringLiteral("111"));
        t->enqueue_command(Command_id::query_status);
        t->enqueue_command(Command_id::query_frequency);
    }
    // The settings must have left the queues before the acquisition is started, so that streaming
    // begins at the new rate and type.
    wait_for(
        [&] {
            for (auto &t : threads)
                if (t->queue_length() > 0)
                    return false;
            return true;
        },
        10000);
    // One base for all units puts the times in their files on a common scale. It is set before the
    // acquisition is switched on.
    const double shared_base = QDateTime::currentMSecsSinceEpoch() / 1000.0;
    for (auto &t : threads) {
        t->set_time_base(shared_base);
        // Printing goes on first, so that the unit already sends when its counter starts; the
        // check for a first counter of 1 relies on that.
        t->enqueue_command(Command_id::set_print, QStringLiteral("ON"));
        t->enqueue_command(Command_id::set_acquisition, QStringLiteral("ON"));
    }
    const double cpu_before = cpu_seconds();
    // The event loop has to run here rather than sleep, since the queued sample batches are
    // delivered through it.
    run_events_for(int(seconds * 1000));
    for (auto &t : threads)
        t->enqueue_command(Command_id::set_acquisition, QStringLiteral("OFF"));
    wait_for(
        [&] {
            for (auto &t : threads)
                if (t->snapshot().acquiring)
                    return false;
            return true;
        },
        20000);
    // Batches still queued when the units report the stop are delivered now; without this the
    // highest counters could lag behind the files.
    run_events_for(300);
    // Read before the files are finished and checked, so that reading them back does not add to
    // the figure.
    const double cpu = cpu_seconds() - cpu_before;
    qint64 total = 0;
    bool all_good = true;
    out << QStringLiteral("end to end: %1 units x 100 kHz for %2 s, recorded (plain)\n")
               .arg(units)
               .arg(seconds);
    for (int u = 0; u < units; ++u) {
        const Recorder::Summary summary = recorder.finish(threads[u].get());
        const Counter_check check = check_counters(summary.path);
        // The unit's counter starts at 1: the highest counter it published is what it sent.
        const bool good = check.continuous && check.first == 1 && qint64(highest[u]) == check.count
            && !summary.failed;
        all_good = all_good && good;
        total += check.count;
        out << QStringLiteral("  unit %1: sent %2, in the file %3, counters %4%5\n")
                   .arg(u)
                   .arg(highest[u])
                   .arg(check.count)
                   .arg(check.continuous && check.first == 1 ? "continuous from 1"
                                                             : "NOT continuous")
                   .arg(summary.failed ? ", FAILED: " + summary.problem : QString());
    }
    // CPU seconds are spread over the samples found in the files: 3 s for 4000000 samples give 750
    // ns.
    out << QStringLiteral("  %1 samples in all, every one in the files: %2; whole process CPU "
                          "(links + recorder) %3 ns/sample\n")
               .arg(total)
               .arg(all_good ? "yes" : "NO")
               .arg(total > 0 ? cpu * 1e9 / total : 0.0, 0, 'f', 0);
    out.flush();
    for (auto &t : threads) {
        t->enqueue_command(Command_id::set_print, QStringLiteral("OFF"));
    }
    run_events_for(300);
    for (auto &t : threads) {
        // Each thread must have ended before its owning pointer destroys it, hence the wait after
        // quit.
        t->quit();
        t->wait();
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const double seconds = argc > 1 ? QString(argv[1]).toDouble() : 5.0;
    // Turns off the HDF5 library's automatic error printing; failures show in return values and in
    // the summaries instead.
    H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
    recorder_alone(false, 8, seconds);
    recorder_alone(true, 8, seconds);
    end_to_end(8, seconds);
    return 0;
}
