// SPDX-License-Identifier: GPL-3.0-or-later
#include "record/recording_reader.h"
#include "tests/record/recording_files.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using Recording_files::Spec;
using Lengths = QMap<QString, int>;

namespace {

// Opening with WriteOnly empties an existing file, and the file is closed when the function
// returns, so a reader opened next sees the bytes. Empty input counts as success: write() returns
// 0, which equals the size, and an empty file is left.
bool write_bytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// QFile::resize() works on a file that is not open. The head stays and the tail is lost: a share
// of 0.6 of 1001 bytes keeps 600, the fraction being dropped.
bool cut_to(const QString &path, double share)
{
    QFile file(path);
    return file.resize(qint64(file.size() * share));
}

// The samples read must be the samples written, from the first on.
bool values_as_written(const QString &dataset, const QVector<double> &values, const Spec &spec)
{
    // The loop runs over what was read, not over what the spec promises, so a short or empty
    // vector passes. Tests that need full lengths check the sizes themselves.
    for (int i = 0; i < values.size(); ++i) {
        // Compared exactly, without a tolerance: a value that lost precision on its way through
        // the file counts as wrong.
        if (values[i] != Recording_files::value_of(dataset, i, spec)) {
            // The caller's QVERIFY would tell just that the check was false; this names the
            // dataset and the first sample that differs.
            qWarning("%s[%d] = %g", qPrintable(dataset), i, values[i]);
            return false;
        }
    }
    return true;
}

// Checks the time first, then each channel under its own dataset name, and stops at the first
// mismatch. A recording without channels passes if its time does, so callers check the channels
// separately.
bool all_as_written(const Recording &recording, const Spec &spec)
{
    if (!values_as_written(QStringLiteral("time"), recording.time, spec))
        return false;
    for (const Recording_channel &channel : recording.channels) {
        if (!values_as_written(channel.dataset, channel.values, spec))
            return false;
    }
    return true;
}

// The order of the channels is kept, because the lists are compared element by element: a reader
// that returned the right channels in another order would fail.
QStringList channel_names(const Recording &recording)
{
    QStringList names;
    for (const Recording_channel &channel : recording.channels)
        names << channel.dataset;
    return names;
}

// Turns a list of what is missing into the list of what to write, in the order of all_datasets().
// An empty list leaves the full set, and a misspelled name would leave out nothing.
QStringList without(const QStringList &left_out)
{
    QStringList names = Recording_files::all_datasets();
    for (const QString &name : left_out)
        names.removeAll(name);
    return names;
}

// A writer killed by SIGKILL after flushing samples in single-writer/multiple-reader mode.
bool write_and_kill(const QString &path, int samples)
{
    QProcess writer;
    // The path of the writer program comes in as a macro, which the build has to define. The
    // arguments go as a list, so a path with spaces needs no quoting.
    writer.start(QStringLiteral(KORVEX_CRASH_WRITER), {path, QString::number(samples)});
    // True just for a writer that crashed within a minute. One that failed to start, ran on, or
    // exited normally gives false, so a properly closed file can't pass for that of a killed
    // writer.
    return writer.waitForFinished(60000) && writer.exitStatus() == QProcess::CrashExit;
}

} // namespace

class Test_recording_reader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }
    void readable_files_data();
    void readable_files();
    void metadata();
    void unreadable_files_data();
    void unreadable_files();
    void killed_writer();
    void killed_writer_cut_short();
    void closed_file_cut_short_data();
    void closed_file_cut_short();
    void data_outside_the_file_data();
    void data_outside_the_file();
    void huge_texts();
    void texts_shown_data();
    void texts_shown();
    void progress_and_cancel();

private:
    // Builds the name without creating anything. The tests share the folder, so each file needs a
    // name of its own.
    QString path(const QString &name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

void Test_recording_reader::readable_files_data()
{
    QTest::addColumn<QStringList>("left_out");
    QTest::addColumn<Lengths>("lengths");
    QTest::addColumn<QStringList>("channels");
    QTest::addColumn<int>("notes");

    const QStringList all_channels = Recording_reader::value_datasets();
    // clang-format off
    QTest::newRow("complete") << QStringList() << Lengths() << all_channels << 0;
    QTest::newRow("one temperature")
        << QStringList {"head_temperature", "adc_temperature"} << Lengths()
        << QStringList {"current", "external_temperature"} << 0;
    QTest::newRow("current only")
        << QStringList {"head_temperature", "external_temperature", "adc_temperature", "counter", "status"} << Lengths()
        << QStringList {"current"} << 0;
    QTest::newRow("no current")
        << QStringList {"current"} << Lengths()
        << QStringList {"head_temperature", "external_temperature", "adc_temperature"} << 0;
    // As a writer that died between datasets leaves them: each is read as far as it goes.
    QTest::newRow("unequal lengths")
        << QStringList() << Lengths {{"current", 80}, {"head_temperature", 130}} << all_channels << 2;
    QTest::newRow("shorter time") << QStringList() << Lengths {{"time", 50}} << all_channels << 4;
    QTest::newRow("empty") << QStringList() << Lengths {{"time", 0}, {"current", 0}} << all_channels << 3;
    // clang-format on
}

void Test_recording_reader::readable_files()
{
    QFETCH(QStringList, left_out);
    QFETCH(Lengths, lengths);
    QFETCH(QStringList, channels);
    QFETCH(int, notes);
    Spec spec;
    spec.datasets = without(left_out);
    spec.lengths = lengths;
    const QString file = path(QTest::currentDataTag() + QStringLiteral(".h5"));
    QCOMPARE(Recording_files::write(file, spec), 0);

    const Recording_reader::Result result = Recording_reader(file).read();
    QVERIFY2(result.ok, qPrintable(result.error));
    const Recording &recording = result.recording;
    QCOMPARE(channel_names(recording), channels);
    QCOMPARE(recording.time.size(), Recording_files::length_of(spec, "time"));
    for (const Recording_channel &channel : recording.channels)
        QCOMPARE(channel.values.size(), Recording_files::length_of(spec, channel.dataset));
    QVERIFY(all_as_written(recording, spec));
    QVERIFY2(recording.notes.size() == notes, qPrintable(recording.notes.join('\n')));
}

void Test_recording_reader::metadata()
{
    const QString file = path("metadata.h5");
    QCOMPARE(Recording_files::write(file, Spec()), 0);
    const Recording recording = Recording_reader(file).read().recording;
    QCOMPARE(recording.path, file);
    QCOMPARE(recording.unit_name, QString("KORVEX Süd"));
    QCOMPARE(recording.address, QString("192.168.1.20"));
    QCOMPARE(recording.firmware, QString("3.1.4"));
    QCOMPARE(recording.head, QString("HX-600 #17"));
    QCOMPARE(recording.program_version, QString("2.0.0"));
    QCOMPARE(recording.acquisition_type, 7);
    QCOMPARE(recording.frequency_hz, 1000.0);
    QCOMPARE(recording.start_time_text, QString("2023-11-14T22:13:20Z"));
    QCOMPARE(recording.start_time, QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
}

void Test_recording_reader::unreadable_files_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("error");

    // clang-format off
    QTest::newRow("missing file") << "missing" << "The file does not exist.";
    QTest::newRow("folder") << "folder" << "The file cannot be read.";
    QTest::newRow("empty file") << "empty" << "It is not an HDF5 file.";
    QTest::newRow("text") << "text" << "It is not an HDF5 file.";
    QTest::newRow("random bytes") << "random" << "It is not an HDF5 file.";
    QTest::newRow("no time") << "no time" << "It holds no dataset 'time': it is no recording.";
    QTest::newRow("no values")
        << "no values"
        << "It holds none of the datasets current, head_temperature, external_temperature, " "adc_temperature.";
    QTest::newRow("time of text") << "time of text" << "The dataset 'time' holds no numbers.";
    // clang-format on
}

void Test_recording_reader::unreadable_files()
{
    QFETCH(QString, kind);
    QFETCH(QString, error);
    const QString file = path(QTest::currentDataTag());
    if (kind == "folder") {
        QVERIFY(QDir(dir.path()).mkpath(file));
    } else if (kind == "empty") {
        QVERIFY(write_bytes(file, {}));
    } else if (kind == "text") {
        QVERIFY(write_bytes(file, "time\tcurrent\n1700000000\t0.5\n"));
    } else if (kind == "random") {
        QByteArray bytes(100000, '\0');
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 7919) % 251);
        QVERIFY(write_bytes(file, bytes));
    } else if (kind == "no time" || kind == "no values") {
        Spec spec;
        spec.datasets = without(
            kind == "no time" ? QStringList {"time"} : Recording_reader::value_datasets());
        QCOMPARE(Recording_files::write(file, spec), 0);
    } else if (kind == "time of text") {
        QVERIFY(Recording_files::write_text_time(file));
    }
    const Recording_reader::Result result = Recording_reader(file).read();
    QVERIFY(!result.ok);
    QVERIFY(!result.cancelled);
    QCOMPARE(result.error, error);
}

void Test_recording_reader::killed_writer()
{
    const QString file = path("killed.h5");
    QVERIFY(write_and_kill(file, 50000));
    const Recording_reader::Result result = Recording_reader(file).read();
    QVERIFY2(result.ok, qPrintable(result.error));
    // Everything flushed before the kill is there.
    QCOMPARE(result.recording.time.size(), 50000);
    QCOMPARE(channel_names(result.recording), Recording_reader::value_datasets());
    for (const Recording_channel &channel : result.recording.channels)
        QCOMPARE(channel.values.size(), 50000);
    QVERIFY(all_as_written(result.recording, Spec()));
}

void Test_recording_reader::killed_writer_cut_short()
{
    // The file of a killed writer, of which the last part never reached the disk.
    const QString file = path("killed-cut.h5");
    QVERIFY(write_and_kill(file, 200000));
    QVERIFY(cut_to(file, 0.6));
    const Recording_reader::Result result = Recording_reader(file).read();
    QVERIFY2(result.ok, qPrintable(result.error));
    // What is read is what was written, up to where the file ends, and the loss is told.
    QVERIFY(all_as_written(result.recording, Spec()));
    QCOMPARE(result.recording.channels.size(), 4);
    const Recording_channel &current = result.recording.channels.first();
    QVERIFY(current.values.size() > 0 && current.values.size() < 200000);
    QVERIFY(result.recording.notes.join('\n').contains(
        QString("'current' is stored up to sample %1 of 200000").arg(current.values.size())));
}

void Test_recording_reader::closed_file_cut_short_data()
{
    QTest::addColumn<bool>("latest_format");
    QTest::addColumn<double>("share");

    // clang-format off
    QTest::newRow("60 %") << false << 0.6;
    QTest::newRow("10 %") << false << 0.1;
    QTest::newRow("latest format 60 %") << true << 0.6;
    QTest::newRow("latest format 10 %") << true << 0.1;
    // clang-format on
}

void Test_recording_reader::closed_file_cut_short()
{
    // A closed file of which only the first part was copied: what lies before the cut opens,
    // and the box says the rest is missing.
    QFETCH(bool, latest_format);
    QFETCH(double, share);
    const QString file = path(QStringLiteral("closed-cut-%1.h5").arg(QTest::currentDataTag()));
    Spec spec;
    spec.samples = 200000;
    spec.swmr = latest_format;
    QCOMPARE(Recording_files::write(file, spec), 0);
    QVERIFY(cut_to(file, share));
    const Recording_reader::Result result = Recording_reader(file).read();
    QVERIFY2(result.ok, qPrintable(result.error));
    const Recording &recording = result.recording;
    QVERIFY(all_as_written(recording, spec));
    QVERIFY(recording.time.size() > 0);
    QVERIFY(!recording.channels.isEmpty());
    // The datasets lie one after the other: the cut leaves out part of them.
    qint64 read = recording.time.size();
    for (const Recording_channel &channel : recording.channels)
        read += channel.values.size();
    QVERIFY(read < 5 * 200000);
    const QString notes = recording.notes.join('\n');
    QVERIFY2(notes.contains("The file ends before the end it was written with"), qPrintable(notes));
    QVERIFY2(notes.contains("the rest is not in the file"), qPrintable(notes));
}

void Test_recording_reader::data_outside_the_file_data()
{
    QTest::addColumn<int>("where");
    QTest::addColumn<QString>("message");

    using Recording_files::Outside;
    // clang-format off
    QTest::newRow("virtual time") << int(Outside::virtual_source)
        << "The dataset 'time' keeps its samples outside the file, in other datasets (a virtual dataset); it is not read.";
    QTest::newRow("external current") << int(Outside::external_file)
        << "The dataset 'current' keeps its samples outside the file, in external files; it is not read.";
    QTest::newRow("link to another file") << int(Outside::external_link)
        << "The dataset 'time' is a link to another file; it is not read.";
    // clang-format on
}

void Test_recording_reader::data_outside_the_file()
{
    // The other place is a FIFO without a writer: going there would wait for ever.
    QFETCH(int, where);
    QFETCH(QString, message);
    const QString fifo = path(QStringLiteral("fifo-%1").arg(where));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString file = path(QStringLiteral("outside-%1.h5").arg(where));
    QVERIFY(Recording_files::write_outside(file, Recording_files::Outside(where), fifo));
    const Recording_reader::Result result = Recording_reader(file).read();
    QVERIFY(!result.ok);
    QVERIFY(!result.cancelled);
    // Time outside: nothing to show; current outside: neither, as it is the only channel.
    QCOMPARE(result.error, message);
}

void Test_recording_reader::huge_texts()
{
    // 20 MiB in each of unit_name, head and start_time, with a direction override that would
    // turn a legend around and a line feed.
    const QString file = path("huge-texts.h5");
    const QString piece = QStringLiteral("Line-4\u202e\n");
    QVERIFY(Recording_files::write_huge_texts(file, 20 << 20, piece));
    const Recording_reader::Result result = Recording_reader(file).read();
    QVERIFY2(result.ok, qPrintable(result.error));
    const Recording &recording = result.recording;
    for (const QString &text : {recording.unit_name, recording.head, recording.start_time_text}) {
        QVERIFY2(
            text.size() <= 6 * Recording::text_limit, qPrintable(QString::number(text.size())));
        QVERIFY(text.startsWith("Line-4\\x202e\\x0aLine-4\\x202e\\x0a"));
        QVERIFY(text.endsWith("..."));
        QVERIFY(!text.contains(QChar(0x202e)));
        QVERIFY(!text.contains('\n'));
    }
    QVERIFY(!recording.start_time.isValid());
    QCOMPARE(recording.time.size(), 100);
}

void Test_recording_reader::texts_shown_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    // clang-format off
    QTest::newRow("plain") << "KORVEX Süd" << "KORVEX Süd";
    QTest::newRow("controls") << QString::fromUtf8("a\0b\tc\x7f", 6) << "a\\x00b\\x09c\\x7f";
    QTest::newRow("direction") << "\u202eevil\u2066x\u2069\u200f" << "\\x202eevil\\x2066x\\x2069\\x200f";
    QTest::newRow("line separator") << "a\u2028b" << "a\\x2028b";
    QTest::newRow("at the limit") << QString(256, 'x') << QString(256, 'x');
    QTest::newRow("past the limit") << QString(257, 'x') << QString(253, 'x') + "...";
    // clang-format on
}

void Test_recording_reader::texts_shown()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(Recording_reader::shown_text(text), shown);
}

void Test_recording_reader::progress_and_cancel()
{
    const QString file = path("long.h5");
    Spec spec;
    spec.samples = 3 << 20; // several blocks per dataset
    spec.datasets = QStringList {"time", "current"};
    QCOMPARE(Recording_files::write(file, spec), 0);

    QList<double> shares;
    Recording_reader reader(file);
    reader.set_progress([&](double share) { shares << share; });
    QVERIFY(reader.read().ok);
    QVERIFY(shares.size() >= 6);
    QVERIFY(std::is_sorted(shares.begin(), shares.end()));
    QCOMPARE(shares.last(), 1.0);

    // Cancelled from the progress report, as another thread would between two blocks.
    std::atomic_bool cancel {false};
    Recording_reader cancelled(file);
    cancelled.set_cancel_flag(&cancel);
    cancelled.set_progress([&](double share) {
        if (share > 0.3)
            cancel = true;
    });
    const Recording_reader::Result result = cancelled.read();
    QVERIFY(result.cancelled);
    QVERIFY(!result.ok);
}

QTEST_GUILESS_MAIN(Test_recording_reader)
#include "test_recording_reader.moc"
