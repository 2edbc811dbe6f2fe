// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/dcct_thread.h"
#include "record/recorder.h"
#include "tests/link/sim_process.h"
#include "tests/record/h5_reader.h"
#include "tests/support/event_waits.h"
#include "tests/support/link_relay.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Which file a sample lands in follows the acquisition the unit makes: an acquisition that a
// lost link interrupted and the unit went on with stays in one file, the outage a gap in its
// counter; a counter that starts again is a new acquisition, in a file of its own with its own
// start. The real simulator behind a relay, a real link thread and the recorder's real files.
class Test_recording_continuity : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qRegisterMetaType<const Dcct_thread *>("const Dcct_thread*"); }
    void a_counter_that_starts_again_starts_a_new_file();
    void an_acquisition_the_unit_went_on_with_stays_in_its_file_data();
    void an_acquisition_the_unit_went_on_with_stays_in_its_file();

private:
    struct Bench
    {
        Sim_process sim;
        Link_relay relay;
        QTemporaryDir folder;
        std::unique_ptr<Dcct_thread> thread;
        std::unique_ptr<Recorder> recorder;

        bool start()
        {
            if (!sim.start({"--control", "--port", "0"}) || !folder.isValid()
                || !relay.up(sim.units[0].address, quint16(sim.units[0].port.toUInt())))
                return false;
            thread = std::make_unique<Dcct_thread>(
                Link_address::ethernet(QStringLiteral("127.0.0.1"), QString::number(relay.port())),
                20);
            recorder = std::make_unique<Recorder>();
            recorder->set_folder(folder.path());
            recorder->attach(thread.get());
            return connect();
        }
        bool connect()
        {
            thread->start();
            // Connected again before greeted again: the flag of the run before is not taken.
            return QTest::qWaitFor(
                [&] { return thread->is_connected && thread->greeted && thread->all_performed(); },
                Event_wait::ms);
        }
        bool acquire()
        {
            thread->enqueue_command(Command_id::set_frequency, QStringLiteral("200"));
            thread->enqueue_command(Command_id::query_frequency);
            thread->enqueue_command(Command_id::set_print, QStringLiteral("ON"));
            thread->enqueue_command(Command_id::set_acquisition, QStringLiteral("ON"));
            return QTest::qWaitFor([&] { return thread->snapshot().acquiring; }, Event_wait::ms);
        }
        bool stop()
        {
            thread->enqueue_command(Command_id::set_acquisition, QStringLiteral("OFF"));
            return QTest::qWaitFor(
                [&] { return !thread->snapshot().acquiring && thread->all_performed(); },
                Event_wait::ms);
        }
        // The sample lines the unit has sent so far, and the last counter among them.
        QPair<int, qint64> sent()
        {
            static const QRegularExpression stats(
                QStringLiteral("^stats 0 sent (\\d+) last (\\d+)"));
            const QRegularExpressionMatch match
                = stats.match(QString::fromLatin1(sim.ask("stats")));
            if (!match.hasMatch())
                return {-1, -1};
            return {match.captured(1).toInt(), match.captured(2).toLongLong()};
        }
        bool wait_sent_beyond(int count)
        {
            return QTest::qWaitFor([&] { return sent().first > count; }, Event_wait::ms);
        }
        QStringList files() const
        {
            const QDir dir(folder.path());
            QStringList paths;
            for (const QString &name : dir.entryList({"*.h5"}, QDir::Files, QDir::Name))
                paths.append(dir.filePath(name));
            return paths;
        }
    };
};

void Test_recording_continuity::a_counter_that_starts_again_starts_a_new_file()
{
    Bench bench;
    QVERIFY(bench.start());
    QVERIFY(bench.acquire());
    QVERIFY(bench.wait_sent_beyond(60));
    QVERIFY(bench.sim.order("0 restart-counter"));
    const int sent_before_restart = bench.sent().first;
    QVERIFY(bench.wait_sent_beyond(sent_before_restart + 60));
    QVERIFY(bench.stop());
    const int sent = bench.sent().first;
    bench.recorder->finish(bench.thread.get());

    const QStringList files = bench.files();
    QCOMPARE(files.size(), 2);
    H5_reader first(files[0]);
    H5_reader second(files[1]);
    QVERIFY(first.is_open() && second.is_open());
    const QVector<quint64> before = first.counters();
    const QVector<quint64> after = second.counters();
    // Every sample sent, each file an acquisition of its own whose counter only goes up.
    QCOMPARE(before.size() + after.size(), sent);
    QCOMPARE(before.first(), quint64(1));
    QCOMPARE(after.first(), quint64(1));
    for (const QVector<quint64> *counters : {&before, &after})
        for (int i = 1; i < counters->size(); ++i)
            QVERIFY2((*counters)[i] == (*counters)[i - 1] + 1, qPrintable(QString::number(i)));
    // The second acquisition begins where the first ended, not back in time.
    const QVector<double> times_before = first.doubles("time");
    const QVector<double> times_after = second.doubles("time");
    QVERIFY2(times_after.first() >= times_before.last() - 0.5,
        qPrintable(QStringLiteral("%1 after %2")
                       .arg(times_after.first(), 0, 'f', 3)
                       .arg(times_before.last(), 0, 'f', 3)));
    QVERIFY(second.string_attribute("start_time") >= first.string_attribute("start_time"));
}

void Test_recording_continuity::an_acquisition_the_unit_went_on_with_stays_in_its_file_data()
{
    QTest::addColumn<QByteArray>("loss");
    // clang-format off
    QTest::newRow("unit closes")   << QByteArray("0 close");
    QTest::newRow("unit resets")   << QByteArray("0 reset");
    QTest::newRow("cable pulled")  << QByteArray();
    // clang-format on
}

void Test_recording_continuity::an_acquisition_the_unit_went_on_with_stays_in_its_file()
{
    QFETCH(QByteArray, loss);
    Bench bench;
    QVERIFY(bench.start());
    QVERIFY(bench.acquire());
    QVERIFY(bench.wait_sent_beyond(60));
    if (loss.isEmpty())
        bench.relay.down();
    else
        QVERIFY(bench.sim.order(loss));
    QTRY_VERIFY_WITH_TIMEOUT(!bench.thread->isRunning(), Event_wait::ms);
    if (loss.isEmpty())
        QVERIFY(
            bench.relay.up(bench.sim.units[0].address, quint16(bench.sim.units[0].port.toUInt())));

    // Reached again, the unit is found acquiring and asked to print again, as the window does.
    QVERIFY(bench.connect());
    QVERIFY(bench.thread->snapshot().acquiring);
    bench.thread->enqueue_command(Command_id::set_print, QStringLiteral("ON"));
    const int sent_at_return = bench.sent().first;
    QVERIFY(bench.wait_sent_beyond(sent_at_return + 60));
    QVERIFY(bench.stop());
    const Recorder::Summary summary = bench.recorder->finish(bench.thread.get());

    const QStringList files = bench.files();
    QCOMPARE(files.size(), 1);
    QCOMPARE(summary.path, files.first());
    H5_reader file(files.first());
    const QVector<quint64> counters = file.counters();
    const QVector<double> times = file.doubles("time");
    QCOMPARE(counters.first(), quint64(1));
    int gaps = 0;
    for (int i = 1; i < counters.size(); ++i) {
        QVERIFY2(counters[i] > counters[i - 1], qPrintable(QString::number(i)));
        QVERIFY(times[i] > times[i - 1] - 0.5);
        if (counters[i] != counters[i - 1] + 1)
            ++gaps;
    }
    // The outage, and nothing else, shows as a gap.
    QVERIFY(gaps <= 1);
    QCOMPARE(counters.last(), quint64(bench.sent().second));
}

QTEST_GUILESS_MAIN(Test_recording_continuity)
#include "test_recording_continuity.moc"
