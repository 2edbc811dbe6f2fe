// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/sample_batch.h"
#include "record/recorder.h"
#include "tests/link/sim_process.h"
#include "tests/record/h5_reader.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/support/event_waits.h"
#include <csignal>
#include <sys/resource.h>

namespace {

// Feeds made-up sample batches to a Recorder, watches what it reports and reads the files back
// with H5_reader. Batches go in through take_batch, and signal spies collect file states and
// warnings, which arrive while the event loop runs; hence the waits before results are checked.
// Faults are provoked with real means: a blocked folder, a file size limit, a deleted file, a huge
// free space limit and a killed process. The Python test reads the path that earlier tests leave
// in last_file, so it has to stay after them.
constexpr int wait_ms = Event_wait::ms;

// Samples first..last of one acquisition at 1 kHz, with head and ADC temperature.
Sample_batch samples(const Dcct_thread *unit, quint64 first, quint64 last, quint64 acquisition = 1)
{
    // Every sample value follows from its counter n, so a test can work out what the file must
    // hold. Both ends are included: 1 to 10 gives ten samples. The external temperature is left
    // unfilled, and the file is then expected to have no dataset for it.
    Sample_batch b;
    b.unit = unit;
    // Slash, colon and quotes test the file name, while the attribute in the file must keep them
    // unchanged.
    b.unit_name = QStringLiteral("Line 4/West: \"A\"");
    b.unit_address = QStringLiteral("127.0.0.9");
    b.firmware = QStringLiteral("2.1.0");
    b.head = QStringLiteral("Head Ø 5");
    b.frequency = 1000.0;
    b.acq_type = 5;
    // The half second shows whether the start time keeps its milliseconds.
    b.time_base = 1.8e9 + 0.5;
    b.acquisition = acquisition;
    for (quint64 n = first; n <= last; ++n) {
        b.counter.append(n);
        b.time.append(b.time_base + n / 1000.0);
        b.seconds.append(n / 1000.0);
        b.current.append(double(n) * 0.5);
        b.head_temp.append(30.0 + n % 7);
        b.adc_temp.append(25.0 + n % 3);
        // Wraps to fit a byte: counter 256 gives status 0 and 257 gives 1.
        b.status.append(quint8(n % 256));
    }
    return b;
}

// Carries no samples, only the end mark. Unit and acquisition must be those of the samples sent
// before, as they tell which recording ends.
Sample_batch end_of(const Dcct_thread *unit, quint64 acquisition = 1)
{
    Sample_batch b;
    b.unit = unit;
    b.acquisition = acquisition;
    b.acquisition_ended = true;
    return b;
}

// Waits for the recorder to report a file of the unit closed; returns its path.
QString wait_closed(QSignalSpy &states, int count = 1)
{
    // Collects the paths of reports whose fourth argument is false, in the order they came;
    // reports of files still open are passed over.
    const auto closed = [&] {
        QStringList paths;
        for (const QList<QVariant> &state : states)
            if (!state.at(3).toBool())
                paths.append(state.at(1).toString());
        return paths;
    };
    if (!QTest::qWaitFor([&] { return closed().size() >= count; }, wait_ms))
        return QString();
    // The path of the closing numbered count, not the newest one. A timeout gives an empty string,
    // which callers check for.
    return closed().at(count - 1);
}

// An empty vector passes, so callers check the number of samples as well.
bool counters_continuous(const QVector<quint64> &counters, quint64 first)
{
    for (int i = 0; i < counters.size(); ++i)
        if (counters[i] != first + quint64(i))
            return false;
    return true;
}

} // namespace

class Test_recorder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qRegisterMetaType<const Dcct_thread *>("const Dcct_thread*");
        QVERIFY(folder.isValid());
    }
    void file_holds_every_sample_and_its_description_data();
    void file_holds_every_sample_and_its_description();
    void every_acquisition_gets_a_file_of_its_own();
    void unusable_folder_warns_once_and_writes_nothing();
    void full_disk_warns_once_and_keeps_what_was_written();
    void removed_file_warns_once();
    void free_space_below_the_limit_stops_recording();
    void system_folders_are_refused_data();
    void system_folders_are_refused();
    void killed_writer_leaves_a_readable_file();
    void python_reads_the_file();

private:
    // Shared by all tests and deleted with the test object, so each test uses a path of its own
    // inside it.
    QTemporaryDir folder;
    // These two only tell recordings apart by address; no test here starts them.
    Dcct_thread unit {Link_address::ethernet(QStringLiteral("127.0.0.9")), 80};
    Dcct_thread other {Link_address::ethernet(QStringLiteral("127.0.0.10")), 80};
    // Path of the newest complete or killed recording, read by the Python test.
    QString last_file;
};

void Test_recorder::file_holds_every_sample_and_its_description_data()
{
    QTest::addColumn<bool>("compressed");
    // clang-format off
    QTest::newRow("plain") << false;
    QTest::newRow("shuffle and deflate") << true;
    // clang-format on
}

void Test_recorder::file_holds_every_sample_and_its_description()
{
    QFETCH(bool, compressed);
    const QString dir = folder.filePath(compressed ? "compressed" : "plain");
    Recorder recorder;
    QSignalSpy states(&recorder, &Recorder::file_state);
    QSignalSpy warnings(&recorder, &Recorder::warning);
    recorder.set_folder(dir);
    recorder.set_program_version(QStringLiteral("KORVEX Viewer 2.0.0"));
    Recording_storage storage;
    storage.compressed = compressed;
    storage.chunk_samples = 1000;
    recorder.set_storage(storage);
    // Batches of every size, across chunk boundaries.
    recorder.take_batch(samples(&unit, 1, 1));
    recorder.take_batch(samples(&unit, 2, 1500));
    recorder.take_batch(samples(&unit, 1501, 1503));
    recorder.take_batch(samples(&unit, 1504, 4000));
    recorder.take_batch(end_of(&unit));
    const QString path = wait_closed(states);
    QVERIFY(!path.isEmpty());
    QCOMPARE(warnings.size(), 0);

    // Characters a file name cannot hold are replaced; the start time is local.
    const QString stamp
        = QDateTime::fromMSecsSinceEpoch(qint64(1.8e12 + 500)).toString("yyyyMMdd-HHmmss");
    QCOMPARE(QFileInfo(path).fileName(), "Line 4_West_ _A__" + stamp + ".h5");
    QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(dir).absoluteFilePath());

    H5_reader file(path);
    QVERIFY(file.is_open());
    QStringList names = file.datasets();
    names.sort();
    QCOMPARE(names,
        (QStringList {
            "adc_temperature", "counter", "current", "head_temperature", "status", "time"}));
    const QVector<quint64> counters = file.counters();
    QCOMPARE(counters.size(), 4000);
    QVERIFY(counters_continuous(counters, 1));
    const QVector<double> time = file.doubles("time");
    const QVector<double> current = file.doubles("current");
    const QVector<double> head = file.doubles("head_temperature");
    const QVector<double> adc = file.doubles("adc_temperature");
    const QVector<quint8> status = file.status();
    QCOMPARE(time.size(), 4000);
    for (int i = 0; i < 4000; ++i) {
        const quint64 n = counters[i];
        QCOMPARE(time[i], 1.8e9 + 0.5 + n / 1000.0);
        QCOMPARE(current[i], n * 0.5);
        QCOMPARE(head[i], 30.0 + n % 7);
        QCOMPARE(adc[i], 25.0 + n % 3);
        QCOMPARE(status[i], quint8(n % 256));
    }
    for (const char *name : {"time", "counter", "status"})
        QVERIFY(file.unlimited(name));
    QCOMPARE(file.storage("current"), qMakePair(qint64(1000), compressed));

    QCOMPARE(file.string_attribute("unit_name"), QString("Line 4/West: \"A\""));
    QCOMPARE(file.string_attribute("address"), QString("127.0.0.9"));
    QCOMPARE(file.string_attribute("firmware"), QString("2.1.0"));
    QCOMPARE(file.string_attribute("head"), QString("Head Ø 5"));
    QCOMPARE(file.string_attribute("program_version"), QString("KORVEX Viewer 2.0.0"));
    QCOMPARE((file.number_attribute<int>("acquisition_type", H5T_NATIVE_INT, H5T_INTEGER)), 5);
    QCOMPARE((file.number_attribute<double>("frequency_hz", H5T_NATIVE_DOUBLE, H5T_FLOAT)), 1000.0);
    const QString start = file.string_attribute("start_time");
    QVERIFY2(QRegularExpression(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.500[+-]\d\d:\d\d$)")
                 .match(start)
                 .hasMatch(),
        qPrintable(start));
    QCOMPARE(
        QDateTime::fromString(start, Qt::ISODateWithMs).toMSecsSinceEpoch(), qint64(1.8e12 + 500));
    last_file = path;
}

void Test_recorder::every_acquisition_gets_a_file_of_its_own()
{
    const QString dir = folder.filePath("acquisitions");
    Recorder recorder;
    QSignalSpy states(&recorder, &Recorder::file_state);
    recorder.set_folder(dir);
    // Two acquisitions of one unit started within the same second, and another unit between.
    recorder.take_batch(samples(&unit, 1, 10, 1));
    recorder.take_batch(samples(&other, 1, 20, 7));
    recorder.take_batch(samples(&unit, 1, 30, 2));
    recorder.take_batch(end_of(&unit, 2));
    recorder.take_batch(end_of(&other, 7));
    QVERIFY(!wait_closed(states, 3).isEmpty());
    QStringList files = QDir(dir).entryList({"*.h5"}, QDir::Files, QDir::Name);
    QCOMPARE(files.size(), 3);
    QList<int> sizes;
    for (const QString &name : files)
        sizes.append(H5_reader(QDir(dir).filePath(name)).counters().size());
    std::sort(sizes.begin(), sizes.end());
    QCOMPARE(sizes, (QList<int> {10, 20, 30}));
}

void Test_recorder::unusable_folder_warns_once_and_writes_nothing()
{
    // A folder that cannot be made: its parent is a file.
    QFile blocker(folder.filePath("not-a-folder"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Recorder recorder;
    QSignalSpy warnings(&recorder, &Recorder::warning);
    recorder.set_folder(blocker.fileName() + "/recordings");
    for (int i = 0; i < 5; ++i)
        recorder.take_batch(samples(&unit, 1 + i * 10, 10 + i * 10));
    recorder.take_batch(end_of(&unit));
    const Recorder::Summary summary = recorder.finish(&unit);
    QVERIFY(summary.failed);
    QCOMPARE(warnings.size(), 1);
    const QString text = warnings.first().at(1).toString();
    QVERIFY2(
        text.contains("Line 4/West") && text.contains("not-a-folder/recordings"), qPrintable(text));
}

void Test_recorder::full_disk_warns_once_and_keeps_what_was_written()
{
    const QString dir = folder.filePath("full");
    QVERIFY(QDir().mkpath(dir));
    // The file size limit stands in for a full disk: writes beyond it fail with EFBIG.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit original {};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &original) == 0);
    rlimit limited = original;
    limited.rlim_cur = 64 * 1024 * 1024;
    QVERIFY(setrlimit(RLIMIT_FSIZE, &limited) == 0);
    QString text;
    QString path;
    {
        Recorder recorder;
        QSignalSpy warnings(&recorder, &Recorder::warning);
        QSignalSpy states(&recorder, &Recorder::file_state);
        recorder.set_folder(dir);
        Recording_storage storage;
        storage.chunk_samples = 4096;
        recorder.set_storage(storage);
        // Flushed once before the limit is reached.
        recorder.take_batch(samples(&unit, 1, 4096));
        QVERIFY(QTest::qWaitFor([&] { return states.size() >= 2; }, wait_ms));
        quint64 next = 4097;
        for (int round = 0; round < 1000 && warnings.isEmpty(); ++round) {
            recorder.take_batch(samples(&unit, next, next + 9999));
            next += 10000;
            QTest::qWait(5);
        }
        QTRY_COMPARE_WITH_TIMEOUT(warnings.size(), 1, wait_ms);
        // Acquisition goes on; no second warning for the same file.
        recorder.take_batch(samples(&unit, next, next + 9999));
        recorder.take_batch(end_of(&unit));
        const Recorder::Summary summary = recorder.finish(&unit);
        QVERIFY(summary.failed);
        QCOMPARE(warnings.size(), 1);
        text = warnings.first().at(1).toString();
        path = summary.path;
    }
    QVERIFY(setrlimit(RLIMIT_FSIZE, &original) == 0);
    QVERIFY2(text.contains("Line 4/West") && text.contains(QFileInfo(path).fileName())
            && text.contains("File too large"),
        qPrintable(text));
    H5_reader file(path, true);
    QVERIFY(file.is_open());
    const QVector<quint64> counters = file.counters();
    QVERIFY(counters.size() >= 4096);
    QVERIFY(counters_continuous(counters, 1));
}

void Test_recorder::removed_file_warns_once()
{
    const QString dir = folder.filePath("removed");
    Recorder recorder;
    QSignalSpy warnings(&recorder, &Recorder::warning);
    QSignalSpy states(&recorder, &Recorder::file_state);
    recorder.set_folder(dir);
    recorder.take_batch(samples(&unit, 1, 100));
    QTRY_VERIFY_WITH_TIMEOUT(!states.isEmpty(), wait_ms);
    const QString path = states.first().at(1).toString();
    QVERIFY(QFile::remove(path));
    QTRY_COMPARE_WITH_TIMEOUT(warnings.size(), 1, wait_ms);
    for (int i = 1; i < 5; ++i)
        recorder.take_batch(samples(&unit, 1 + i * 100, 100 + i * 100));
    recorder.take_batch(end_of(&unit));
    recorder.finish(&unit);
    QCOMPARE(warnings.size(), 1);
    QVERIFY(warnings.first().at(1).toString().contains("removed"));
    QVERIFY(!QFile::exists(path));
}

void Test_recorder::free_space_below_the_limit_stops_recording()
{
    Recorder recorder;
    QSignalSpy warnings(&recorder, &Recorder::warning);
    recorder.set_folder(folder.filePath("space"));
    recorder.set_free_space_limit(qint64(1) << 62);
    recorder.take_batch(samples(&unit, 1, 100));
    recorder.take_batch(samples(&unit, 101, 200));
    const Recorder::Summary summary = recorder.finish(&unit);
    QVERIFY(summary.failed);
    QCOMPARE(warnings.size(), 1);
    QVERIFY(warnings.first().at(1).toString().contains("free space"));
    QCOMPARE(QDir(folder.filePath("space")).entryList({"*.h5"}, QDir::Files).size(), 0);
}

void Test_recorder::system_folders_are_refused_data()
{
    QTest::addColumn<QString>("where");
    // clang-format off
    QTest::newRow("devices") << "/dev";
    QTest::newRow("a folder to make among the devices") << "/dev/korvex-recordings";
    QTest::newRow("processes") << "/proc/self";
    QTest::newRow("kernel objects") << "/sys/kernel";
    // clang-format on
}

// Root may write some of them: the refusal must come before anything is made there.
void Test_recorder::system_folders_are_refused()
{
    QFETCH(QString, where);
    const bool existed = QFileInfo::exists(where);
    Recorder recorder;
    QSignalSpy warnings(&recorder, &Recorder::warning);
    QSignalSpy states(&recorder, &Recorder::file_state);
    recorder.set_folder(where);
    recorder.set_free_space_limit(1);
    recorder.take_batch(samples(&unit, 1, 100));
    recorder.take_batch(end_of(&unit));
    const Recorder::Summary summary = recorder.finish(&unit);
    // A file made all the same goes again.
    for (const QList<QVariant> &state : qAsConst(states))
        QFile::remove(state.at(1).toString());
    if (!existed)
        QDir().rmdir(where);
    QVERIFY(summary.failed);
    QCOMPARE(states.size(), 0);
    QCOMPARE(warnings.size(), 1);
    const QString text = warnings.first().at(1).toString();
    QVERIFY2(text.contains("lies on a file system of the system's own"), qPrintable(text));
    QVERIFY2(!text.contains("free space"), qPrintable(text));
    QCOMPARE(QFileInfo::exists(where), existed);
}

void Test_recorder::killed_writer_leaves_a_readable_file()
{
    Sim_process sim;
    QVERIFY(sim.start({"--port", "0", "--first-address", "127.0.61.1"}));
    const QStringList link = {"--tcp", sim.units[0].address, "--port", sim.units[0].port};
    QProcess setup;
    setup.start(QStringLiteral(KORVEX_CLI_PATH), link + QStringList {"run", "6=10000", "54=111"});
    QVERIFY(setup.waitForFinished(wait_ms));
    QCOMPARE(setup.exitCode(), 0);

    const QString path = folder.filePath("killed.h5");
    QProcess cli;
    cli.start(QStringLiteral(KORVEX_CLI_PATH),
        link + QStringList {"acquire", "--seconds", "600", "--out", path});
    QVERIFY(cli.waitForStarted(wait_ms));
    // Follow the file as a reader would until a good part of it is flushed, then kill.
    int seen = 0;
    QVERIFY(QTest::qWaitFor(
        [&] {
            H5_reader reader(path, true);
            seen = reader.is_open() ? reader.counters().size() : 0;
            return seen >= 20000;
        },
        30000));
    ::kill(pid_t(cli.processId()), SIGKILL);
    QVERIFY(cli.waitForFinished(wait_ms));
    QCOMPARE(cli.exitStatus(), QProcess::CrashExit);

    // Everything flushed before the kill is there, without gap, in every dataset.
    H5_reader file(path, true);
    QVERIFY(file.is_open());
    const QVector<quint64> counters = file.counters();
    QVERIFY2(counters.size() >= seen, qPrintable(QString::number(counters.size())));
    QVERIFY(counters_continuous(counters, counters.value(0)));
    for (const char *name :
        {"time", "current", "head_temperature", "external_temperature", "adc_temperature"})
        QCOMPARE(file.doubles(name).size(), counters.size());
    QCOMPARE(file.status().size(), counters.size());
    last_file = path;
}

void Test_recorder::python_reads_the_file()
{
    if (last_file.isEmpty())
        QSKIP("no recording was made");
    const QString python = QStringLiteral("/usr/bin/python3");
    QProcess probe;
    probe.start(python, {"-c", "import h5py"});
    if (!probe.waitForFinished(wait_ms) || probe.exitCode() != 0)
        QSKIP("h5py is not installed");
    // The lines of the README.
    const QString script
        = QStringLiteral("import sys, h5py, numpy\n"
                         "with h5py.File(sys.argv[1], 'r', swmr=True) as f:\n"
                         "    t = f['time'][:]; i = f['current'][:]; c = f['counter'][:]\n"
                         "    assert len(t) == len(i) == len(c) > 0\n"
                         "    assert (numpy.diff(c) == 1).all()\n"
                         "    print(f.attrs['unit_name'], f.attrs['frequency_hz'], len(c))\n");
    QProcess reader;
    reader.start(python, {"-c", script, last_file});
    QVERIFY(reader.waitForFinished(wait_ms));
    QVERIFY2(reader.exitCode() == 0, reader.readAllStandardError().constData());
}

QTEST_MAIN(Test_recorder)
#include "test_recorder.moc"
