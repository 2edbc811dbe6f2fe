// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/dcct_thread.h"
#include "tests/link/record_fields.h"
#include "tests/link/sim_process.h"
#include "tests/link/thread_recorder.h"

#include <QElapsedTimer>
#include <QtTest>

#include "tests/support/event_waits.h"
#include <cmath>
#include <memory>

using Reports = QList<QPair<Connection_code, bool>>;

namespace {

// Runs a Dcct_thread against a simulator process, over TCP or serial, and checks both ends of the
// link: the requests the simulator logged and the record and reports the thread publishes.
// Sim_link starts the simulator, puts a thread and its recorder on the first unit, and is then
// driven by queued commands followed by a wait for the queue to be worked off. The setting, query
// and factory reset tests share two long-lived links, one per firmware, so what one row sets stays
// set for the next. The streaming, SD card, fault and drop tests each start a simulator of their
// own, because they change its options or break its connection.
constexpr int wait_ms = Event_wait::ms;

// A Dcct_thread connected to one unit of a running simulator.
class Sim_link
{
public:
    // The worker has to be finished before the members go, since it uses the simulator's
    // connection and reports to the recorder.
    ~Sim_link() { stop(); }

    // Returns false when the simulator does not start or reports no unit. The thread and recorder
    // are then not created, so a caller must check the result before using either of them or the
    // wait functions.
    bool start(const QStringList &sim_arguments, bool tcp = true, int reply_timeout = 3000)
    {
        QStringList arguments = sim_arguments;
        if (tcp)
            arguments << "--port"
                      << "0"
                      << "--first-address" << next_address();
        else
            arguments << "--serial"
                      << "--serial-link" << sim.temporary_path("korvex-");
        // The address and port to connect to are read back from the units the simulator reports,
        // not taken from the arguments: the port asked for is 0.
        if (!sim.start(arguments) || sim.units.isEmpty())
            return false;
        connect_thread(tcp, reply_timeout);
        return true;
    }

    // A new thread on the same unit, as a reconnection from the viewer makes one.
    void connect_thread(bool tcp = true, int reply_timeout = 3000)
    {
        // The assignment below destroys the previous thread object, which must not be running any
        // more by then.
        stop();
        const Sim_process::Unit &unit = sim.units.first();
        thread = std::make_unique<Dcct_thread>(
            tcp ? Link_address::ethernet(unit.address, unit.port) : Link_address::serial(unit.link),
            20);
        // The time-out and the recorder are in place before start(), so the worker never runs with
        // another time-out and its first report finds the recorder attached.
        thread->reply_timeout = reply_timeout;
        recorder = std::make_unique<Thread_recorder>(thread.get());
        thread->start();
    }

    // Does nothing before the first thread exists, and returns at once for a worker that has
    // already ended. The thread object is kept, so its record can still be read afterwards.
    void stop()
    {
        if (thread) {
            thread->quit();
            thread->wait();
        }
    }

    // The greeting and the queue are waited for in turn, each with its own limit, so a failing
    // call may take up to twice wait_ms.
    bool wait_connected_and_idle()
    {
        return QTest::qWaitFor([&] { return recorder->greeted(); }, wait_ms) && wait_for_idle();
    }

    bool wait_for_idle()
    {
        const bool idle = QTest::qWaitFor([&] { return thread->all_performed(); }, wait_ms);
        // The worker's record can be ahead of the reports queued for the test's thread. This
        // delivers those already posted, so that the recorder catches up before the caller looks
        // at it.
        QCoreApplication::processEvents();
        return idle;
    }

    // Starts an acquisition as the main window does, at the given data-logger frequency.
    bool start_acquisition(int frequency)
    {
        // The commands are queued in one go and performed in this order; the frequency is set and
        // then read back before the samples begin, as published times depend on it. The result is
        // false both when no start is reported and when the last report says the unit is not
        // acquiring. An earlier entry in starts would end the wait at once, so use this once per
        // recorder.
        thread->enqueue_command(Command_id::set_frequency, QString::number(frequency));
        thread->enqueue_command(Command_id::query_status);
        thread->enqueue_command(Command_id::query_frequency);
        thread->enqueue_command(Command_id::set_print, QStringLiteral("ON"));
        thread->enqueue_command(Command_id::set_acquisition, QStringLiteral("ON"));
        return QTest::qWaitFor([&] { return !recorder->starts.isEmpty(); }, wait_ms)
            && recorder->starts.last().acquiring;
    }

    bool stop_acquisition()
    {
        thread->enqueue_command(Command_id::set_acquisition, QStringLiteral("OFF"));
        // This watches the thread's own record, not the recorder, so reports of the stop may still
        // be on their way when it returns.
        return QTest::qWaitFor([&] { return !thread->snapshot().acquiring; }, wait_ms);
    }

    // Declared first and therefore destroyed last: the simulator outlives the thread and the
    // recorder that depend on it.
    Sim_process sim;
    std::unique_ptr<Dcct_thread> thread;
    std::unique_ptr<Thread_recorder> recorder;

private:
    static QString next_address()
    {
        static int unit = 0;
        return QStringLiteral("127.0.%1.1").arg(30 + unit++);
    }
};

// Sample counters recovered from the published times (time = counter / frequency, counter 1
// at time 0).
QList<qint64> published_counters(const Thread_recorder &recorder, double frequency)
{
    QList<qint64> counters;
    // Rounding removes the error of the division and multiplication: at 1000 Hz counter 7 is
    // published as 0.007, and the product may come out slightly off 7. The frequency passed in
    // must be the one the stream ran at.
    for (const auto &sample : recorder.published_samples())
        counters.append(sample.first == 0.0 ? 1 : std::llround(sample.first * frequency));
    return counters;
}

// Position i must hold i + 1, so a lost, repeated or swapped sample fails: 1, 2, 4 stops at index
// 2, where 3 is expected. An empty list is refused too, or a stream that delivered nothing would
// pass.
bool counters_run_from_one(const QList<qint64> &counters)
{
    for (int i = 0; i < counters.size(); ++i) {
        if (counters[i] != i + 1)
            return false;
    }
    return !counters.isEmpty();
}

// Nothing is put between the lines, so a comparison with the card's content holds only if each
// stored line has kept its own line end. Latin-1 turns each character back into one byte.
QByteArray file_content(const Dcct_data &d)
{
    return d.sd_file_lines.join(QString()).toLatin1();
}

} // namespace

class Test_link_sim : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void setting_and_read_back_data();
    void setting_and_read_back();
    void query_rows_data();
    void query_rows();
    void factory_reset();
    void stream_is_complete_data();
    void stream_is_complete();
    void stream_left_running_is_found_acquiring();
    void sd_listing_and_exact_read_data();
    void sd_listing_and_exact_read();
    void sd_file_with_ack_inside_lines();
    void sd_chunks_paced_near_the_limit();
    void unit_faults_data();
    void unit_faults();
    void drop_during_stream_resets_record();
    void serial_drop_reported_once_and_reconnects();

private:
    // The pointer is borrowed from one of the two members below and is valid only between
    // initTestCase and cleanupTestCase.
    Sim_link *generation(const QString &firmware);
    std::unique_ptr<Sim_link> first_generation;
    std::unique_ptr<Sim_link> second_generation;
};

void Test_link_sim::initTestCase()
{
    register_dcct_data_metatype();
    first_generation = std::make_unique<Sim_link>();
    second_generation = std::make_unique<Sim_link>();
    QVERIFY(first_generation->start({"--firmware", "1.0.4"}));
    QVERIFY(second_generation->start({"--firmware", "2.1.0"}));
    QVERIFY(first_generation->wait_connected_and_idle());
    QVERIFY(second_generation->wait_connected_and_idle());
}

void Test_link_sim::cleanupTestCase()
{
    first_generation.reset();
    second_generation.reset();
}

Sim_link *Test_link_sim::generation(const QString &firmware)
{
    return firmware.startsWith("1.") ? first_generation.get() : second_generation.get();
}

void Test_link_sim::setting_and_read_back_data()
{
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<int>("setter");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<int>("query");
    QTest::addColumn<QByteArrayList>("wire");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");

    const struct
    {
        int setter;
        const char *argument;
        int query;
        const char *set_first, *query_first, *set_second, *query_second;
        const char *field, *value;
    } rows[] = {
        {72, "Bench 7", 73, "korvex:name:Bench 7", "korvex:name:?", nullptr, nullptr, "korvex_name",
            "Bench 7"},
        {261, "Ring 2", 134, "korvex:des:Ring 2", "korvex:des:?", "korvex:sn:Ring 2", "korvex:sn:?",
            "korvex_des", "Ring 2"},
        {259, "Head B", 257, "dcct:des:Head B", "dcct:des:?", "dcct:sn:Head B", "dcct:sn:?",
            "dcct_des", "Head B"},
        {33, "3", 32, "pturns:3", "pturns:?", nullptr, nullptr, "pturns", "3"},
        {6, "1000", 5, "freq:1000", "freq:?", nullptr, nullptr, "frequency", "1000"},
        {8, "50", 7, "TS:50", "TS:?", nullptr, nullptr, "ts", "50"},
        {1, "OSC", 0, "mode:OSC", "mode:?", nullptr, nullptr, "dlog_mode", "0"},
        {1, "DLOG", 0, "mode:DLOG", "mode:?", nullptr, nullptr, "dlog_mode", "1"},
        {54, "011", 53, "acqt:011", "acqt:?", nullptr, nullptr, "acq_type", "3"},
        {54, "000", 53, "acqt:000", "acqt:?", nullptr, nullptr, "acq_type", "0"},
        {37, "150", 39, "alarm:ulim:150", "alarm:ulim:?", nullptr, nullptr, "alarm_ulim", "150"},
        {38, "-150", 40, "alarm:llim:-150", "alarm:llim:?", nullptr, nullptr, "alarm_llim", "-150"},
        {41, "ON", 36, "alarm:ON", "alarm:?", nullptr, nullptr, "alarm_on", "1"},
        {41, "OFF", 36, "alarm:OFF", "alarm:?", nullptr, nullptr, "alarm_on", "0"},
        {50, "IN", 49, "trg:IN", "trg:?", nullptr, nullptr, "trigger", "in=1 out=0"},
        {50, "OUT", 49, "trg:OUT", "trg:?", nullptr, nullptr, "trigger", "in=0 out=1"},
        {50, "OFF", 49, "trg:OFF", "trg:?", nullptr, nullptr, "trigger", "in=0 out=0"},
        {18, "ON", 17, "save:ON", "save:?", nullptr, nullptr, "save_on", "1"},
        {18, "OFF", 17, "save:OFF", "save:?", nullptr, nullptr, "save_on", "0"},
        {35, "ON", 34, "cal:ON", "cal:?", nullptr, nullptr, "cal_on", "1"},
        {70, "24.12.2020", 71, "date:24.12.2020", "date:?", nullptr, nullptr, "date", "2020-12-24"},
        {129, "1.5", 130, "gain:pos:1.5", "gain:pos:?", nullptr, nullptr, "gain_pos", "1.500000"},
        {128, "0.5", 131, "gain:neg:0.5", "gain:neg:?", nullptr, nullptr, "gain_neg", "0.500000"},
        {137, "10.0.0.4", 262, "ip:10.0.0.4", "ip:new:?", nullptr, nullptr, "ip_new", "10.0.0.4"},
        {263, "10.0.0.3", 262, "ip:new:10.0.0.3", "ip:new:?", nullptr, nullptr, "ip_new",
            "10.0.0.3"},
        {145, "255.255.0.0", 264, "mask:255.255.0.0", "mask:new:?", nullptr, nullptr, "mask_new",
            "255.255.0.0"},
        {147, "10.0.0.254", 272, "gate:10.0.0.254", "gate:new:?", nullptr, nullptr, "gate_new",
            "10.0.0.254"},
        {149, "02:00:00:00:00:09", 274, "mac:02:00:00:00:00:09", "mac:new:?", nullptr, nullptr,
            "mac_new", "02:00:00:00:00:09"},
        {112, "korvex", 80, "password:korvex", "status:?", nullptr, nullptr, "password_on", "1"},
        {112, "RESET", 80, "password:RESET", "status:?", nullptr, nullptr, "password_on", "0"},
        {102, "", 103, "SD:UNMOUNT", "SD:?", nullptr, nullptr, "sd_mounted", "0"},
        {101, "", 103, "SD:MOUNT", "SD:?", nullptr, nullptr, "sd_mounted", "1"},
    };
    for (const char *firmware : {"1.0.4", "2.1.0"}) {
        const bool first = QByteArray(firmware).startsWith("1.");
        for (const auto &row : rows) {
            const QByteArray set = first || !row.set_second ? row.set_first : row.set_second;
            const QByteArray query
                = first || !row.query_second ? row.query_first : row.query_second;
            QTest::newRow(qPrintable(QString("%1 %2 %3 %4")
                                         .arg(firmware)
                                         .arg(row.setter)
                                         .arg(row.argument)
                                         .arg(row.query)))
                << QString(firmware) << row.setter << QString(row.argument) << row.query
                << QByteArrayList {set, query} << QString(row.field) << QString(row.value);
        }
    }
}

void Test_link_sim::setting_and_read_back()
{
    QFETCH(QString, firmware);
    QFETCH(int, setter);
    QFETCH(QString, argument);
    QFETCH(int, query);
    QFETCH(QByteArrayList, wire);
    QFETCH(QString, field);
    QFETCH(QString, value);

    Sim_link *link = generation(firmware);
    if (argument.isEmpty())
        link->thread->enqueue_command(Command_id(setter));
    else
        link->thread->enqueue_command(Command_id(setter), argument);
    link->thread->enqueue_command(Command_id(query));
    QVERIFY(link->wait_for_idle());
    QCOMPARE(record_fields()[field](link->thread->snapshot()), value);
    QCOMPARE(link->recorder->statuses.last().korvex_f_ver, firmware);
    QTRY_COMPARE_WITH_TIMEOUT(
        link->sim.logged_requests().mid(link->sim.logged_requests().size() - 2), wire,
        Event_wait::ms);
}

void Test_link_sim::query_rows_data()
{
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");

    const struct
    {
        int number;
        const char *argument;
        const char *first, *second;
        const char *field, *value; // a null value: only the wire is checked
    } rows[] = {
        {67, "", "ver:?", nullptr, "korvex_f_ver", nullptr},
        {133, "", "korvex:sn:?", "korvex:snint:?", "korvex_sn", "KX240117"},
        {256, "", "dcct:sn:?", "dcct:uid:?", "dcct_sn", "S24017"},
        {258, "", "dcct:model:?", nullptr, "dcct_model", "5 S24017"},
        {113, "", "match:?", nullptr, "dcct_not_matched", "0"},
        {114, "", "match:force", nullptr, nullptr, nullptr},
        {117, "", "offset:?", nullptr, nullptr, nullptr},
        {118, "", "offset:ZERO", nullptr, nullptr, nullptr},
        {120, "1.0", "scale:pos:1.0", nullptr, nullptr, nullptr},
        {121, "1.0", "scale:neg:1.0", nullptr, nullptr, nullptr},
        {65, "", "gett:adc", nullptr, nullptr, nullptr},
        {4, "", "get", nullptr, nullptr, nullptr},
        {144, "", "mask:?", nullptr, "mask", "255.255.255.0"},
        {82, "", "err:?", nullptr, "errors", "sd=0 full=0 fault=0 overflow=0"},
        {83, "", "err:clr", nullptr, nullptr, nullptr},
        {98, "NOFILE.TXT", "SD:RM:NOFILE.TXT", nullptr, nullptr, nullptr},
        {260, "5 S24017", "dcct:model:5 S24017", nullptr, nullptr, nullptr},
    };
    for (const char *firmware : {"1.0.4", "2.1.0"}) {
        const bool first = QByteArray(firmware).startsWith("1.");
        for (const auto &row : rows) {
            QTest::newRow(qPrintable(QString("%1 %2").arg(firmware).arg(row.number)))
                << QString(firmware) << row.number << QString(row.argument)
                << QByteArray(first || !row.second ? row.first : row.second)
                << QString(row.field ? row.field : "")
                << QString(row.value ? row.value : (row.number == 67 ? firmware : ""));
        }
    }
}

void Test_link_sim::query_rows()
{
    QFETCH(QString, firmware);
    QFETCH(int, number);
    QFETCH(QString, argument);
    QFETCH(QByteArray, request);
    QFETCH(QString, field);
    QFETCH(QString, value);

    Sim_link *link = generation(firmware);
    if (argument.isEmpty())
        link->thread->enqueue_command(Command_id(number));
    else
        link->thread->enqueue_command(Command_id(number), argument);
    QVERIFY(link->wait_for_idle());
    QTRY_COMPARE_WITH_TIMEOUT(link->sim.logged_requests().last(), request, Event_wait::ms);
    if (!field.isEmpty())
        QCOMPARE(record_fields()[field](link->thread->snapshot()), value);
}

void Test_link_sim::factory_reset()
{
    Sim_link *link = second_generation.get();
    link->thread->enqueue_command(Command_id::set_korvex_name, QStringLiteral("Renamed"));
    link->thread->enqueue_command(Command_id::init_eeprom);
    link->thread->enqueue_command(Command_id::query_korvex_name);
    QVERIFY(link->wait_for_idle());
    QCOMPARE(link->thread->snapshot().korvex_name, QString("KORVEX-01"));
    const QByteArrayList wire = link->sim.logged_requests();
    QCOMPARE(wire.mid(wire.size() - 3),
        (QByteArrayList {"korvex:name:Renamed", "EINIT", "korvex:name:?"}));
}

void Test_link_sim::stream_is_complete_data()
{
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<bool>("tcp");
    QTest::addColumn<int>("frequency");
    // clang-format off
    QTest::newRow("tcp 1 kHz") << QStringList() << true << 1000;
    QTest::newRow("tcp 20 kHz") << QStringList() << true << 20000;
    QTest::newRow("serial 1 kHz") << QStringList() << false << 1000;
    QTest::newRow("split writes") << QStringList {"--split-replies"} << true << 1000;
    QTest::newRow("crlf") << QStringList {"--crlf"} << true << 1000;
    QTest::newRow("garbage and nul bytes") << QStringList {"--stream-garbage"} << true << 2000;
    QTest::newRow("serial garbage") << QStringList {"--stream-garbage"} << false << 1000;
    // clang-format on
}

void Test_link_sim::stream_is_complete()
{
    QFETCH(QStringList, faults);
    QFETCH(bool, tcp);
    QFETCH(int, frequency);

    Sim_link link;
    QVERIFY(link.start(faults, tcp));
    QVERIFY(link.wait_connected_and_idle());
    QVERIFY(link.start_acquisition(frequency));
    QTRY_VERIFY_WITH_TIMEOUT(link.recorder->published_samples().size() >= 500, wait_ms);
    QVERIFY(link.stop_acquisition());
    QTRY_VERIFY_WITH_TIMEOUT(!link.recorder->statuses.last().acquiring, Event_wait::ms);

    const QList<qint64> counters = published_counters(*link.recorder, frequency);
    QVERIFY2(counters_run_from_one(counters),
        qPrintable(QString("%1 samples, first %2, last %3")
                       .arg(counters.size())
                       .arg(counters.value(0))
                       .arg(counters.value(counters.size() - 1))));
    // Each batch carries what one tick filed, every channel of it in step.
    for (const Sample_batch &batch : link.recorder->batches) {
        const int size = batch.size();
        QVERIFY(size > 0);
        QCOMPARE(batch.current.size(), size);
        QCOMPARE(batch.head_temp.size(), size);
        QCOMPARE(batch.ext_temp.size(), size);
    }
    const Dcct_data after = link.thread->snapshot();
    QVERIFY(!after.error);
    // After the stop the link is an ordinary request/reply link again.
    link.thread->enqueue_command(Command_id::query_korvex_name);
    QVERIFY(link.wait_for_idle());
    QCOMPARE(link.thread->snapshot().korvex_name, QString("KORVEX-01"));
}

void Test_link_sim::stream_left_running_is_found_acquiring()
{
    Sim_link link;
    QVERIFY(link.start({}));
    QVERIFY(link.wait_connected_and_idle());
    QVERIFY(link.start_acquisition(1000));
    QTRY_VERIFY_WITH_TIMEOUT(!link.recorder->batches.isEmpty(), wait_ms);

    // The viewer goes away without stopping anything; the unit streams on.
    link.connect_thread();
    QTRY_COMPARE_WITH_TIMEOUT(link.recorder->found_acquiring.size(), 1, wait_ms);
    const Dcct_data found = link.recorder->found_acquiring.first();
    QVERIFY(found.acquiring);
    QVERIFY(!found.print_on);
    QCOMPARE(found.frequency, QString("1000"));
    QCOMPARE(found.korvex_name, QString("KORVEX-01"));
    QCOMPARE(link.recorder->count_code(Connection_code::network_error), 0);
}

void Test_link_sim::sd_listing_and_exact_read_data()
{
    QTest::addColumn<bool>("tcp");
    // clang-format off
    QTest::newRow("tcp") << true;
    QTest::newRow("serial") << false;
    // clang-format on
}

void Test_link_sim::sd_listing_and_exact_read()
{
    QFETCH(bool, tcp);
    Sim_link link;
    QVERIFY(link.start({}, tcp));
    QVERIFY(link.wait_connected_and_idle());
    link.thread->enqueue_command(Command_id::list_sd_files);
    QVERIFY(link.wait_for_idle());
    // The report that follows the listing may still be on its way when the queue is worked off.
    QTRY_VERIFY_WITH_TIMEOUT(link.recorder->statuses.last().sd_listing_complete, wait_ms);
    const Dcct_data listed = link.recorder->statuses.last();
    QCOMPARE(
        listed.sd_files, (QStringList {"LOG0001.TXT", "LOG0002.TXT", "LOG0003.TXT", "EVENTS.TXT"}));
    QCOMPARE(listed.sd_file_sizes.size(), listed.sd_files.size());

    const QByteArray expected = Sim_process::sd_dump("LOG0002.TXT");
    QVERIFY(expected.size() > 1000000);
    QCOMPARE(listed.sd_file_sizes.at(1), double(expected.size()));
    QElapsedTimer copying;
    copying.start();
    link.thread->enqueue_command(Command_id::read_sd_file, QStringLiteral("LOG0002.TXT"));
    QTRY_COMPARE_WITH_TIMEOUT(link.recorder->files.size(), 1, 60000);
    const qint64 copy_ms = copying.elapsed();
    const QByteArray received = file_content(link.recorder->files.first());
    QCOMPARE(received.size(), expected.size());
    QVERIFY(received == expected);

    // The progress of the read came before its end, counted the bytes against the listed size,
    // only rose, and came now and then rather than per chunk. The unit's pacing makes the copy
    // last over a second, so the count moved on the way.
    const auto &progress = link.recorder->read_progress;
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.first().received, qint64(0));
    bool moved = false;
    for (int i = 0; i < progress.size(); ++i) {
        QCOMPARE(progress[i].expected, qint64(expected.size()));
        QCOMPARE(progress[i].files_before, 0);
        QVERIFY(progress[i].received <= expected.size());
        if (i > 0)
            QVERIFY(progress[i].received >= progress[i - 1].received);
        moved = moved || (progress[i].received > 0 && progress[i].received < expected.size());
    }
    QVERIFY(moved);
    // At most one report per 200 ms after the first: far fewer than the thousand chunks.
    QVERIFY2(progress.size() <= 2 + copy_ms / 200,
        qPrintable(QString("%1 reports in %2 ms").arg(progress.size()).arg(copy_ms)));
}

void Test_link_sim::sd_file_with_ack_inside_lines()
{
    Sim_link link;
    QVERIFY(link.start({"--sd-ack-file"}));
    QVERIFY(link.wait_connected_and_idle());
    const QByteArray expected = Sim_process::sd_dump("ACKLOG.TXT", {"--sd-ack-file"});
    QVERIFY(expected.contains("ACK"));
    link.thread->enqueue_command(Command_id::read_sd_file, QStringLiteral("ACKLOG.TXT"));
    QTRY_COMPARE_WITH_TIMEOUT(link.recorder->files.size(), 1, wait_ms);
    QVERIFY(file_content(link.recorder->files.first()) == expected);
}

void Test_link_sim::sd_chunks_paced_near_the_limit()
{
    // Gaps of 2.5 s against the real reply time-out of 3 s.
    Sim_link link;
    QVERIFY(link.start({"--sd-pace", "2500"}));
    QVERIFY(link.wait_connected_and_idle());
    link.thread->enqueue_command(Command_id::read_sd_file, QStringLiteral("LOG0003.TXT"));
    QTRY_COMPARE_WITH_TIMEOUT(link.recorder->files.size(), 1, 30000);
    QVERIFY(file_content(link.recorder->files.first()) == Sim_process::sd_dump("LOG0003.TXT"));
}

void Test_link_sim::unit_faults_data()
{
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<bool>("tcp");
    QTest::addColumn<Reports>("reports");
    QTest::addColumn<QString>("name");

    const QPair<Connection_code, bool> up {Connection_code::connected, true};
    const QPair<Connection_code, bool> closed {Connection_code::closed, false};
    // clang-format off
    QTest::newRow("silent tcp")
        << QStringList {"--silent"} << true << Reports {up, {Connection_code::network_error, false}, closed} << "-";
    QTest::newRow("silent serial")
        << QStringList {"--silent"} << false << Reports {up, {Connection_code::serial_not_answering, false}, closed}
        << "-";
    QTest::newRow("greets then silent") << QStringList {"--greet-then-silent"} << true << Reports {up} << "";
    QTest::newRow("garbage only tcp")
        << QStringList {"--garbage-only"} << true << Reports {up, {Connection_code::network_error, false}, closed} << "-";
    QTest::newRow("garbage only serial")
        << QStringList {"--garbage-only"} << false << Reports {up, {Connection_code::serial_not_answering, false}, closed}
        << "-";
    QTest::newRow("naks everything") << QStringList {"--nak-all"} << true << Reports {up} << "NAK\r";
    QTest::newRow("overlong line") << QStringList {"--overlong-line"} << true << Reports {up} << "KORVEX-01";
    QTest::newRow("split replies serial") << QStringList {"--split-replies"} << false << Reports {up} << "KORVEX-01";
    QTest::newRow("crlf serial") << QStringList {"--crlf"} << false << Reports {up} << "KORVEX-01";
    // clang-format on
}

void Test_link_sim::unit_faults()
{
    QFETCH(QStringList, faults);
    QFETCH(bool, tcp);
    QFETCH(Reports, reports);
    QFETCH(QString, name);

    Sim_link link;
    QVERIFY(link.start(faults, tcp, 500));
    QTRY_VERIFY_WITH_TIMEOUT(link.sim.logged_requests().size() >= 2, wait_ms);
    if (reports.last().second) {
        QTRY_VERIFY_WITH_TIMEOUT(link.sim.logged_requests().size() >= 7, wait_ms);
        link.thread->enqueue_command(Command_id::query_korvex_name);
        QVERIFY(link.wait_for_idle());
        QCOMPARE(link.thread->snapshot().korvex_name, name);
        QVERIFY(link.thread->is_connected);
    } else {
        QVERIFY(link.thread->wait(wait_ms));
    }
    QTRY_COMPARE_WITH_TIMEOUT(
        link.recorder->connections_without_timeouts(), reports, Event_wait::ms);
}

void Test_link_sim::drop_during_stream_resets_record()
{
    Sim_link link;
    QVERIFY(link.start({"--drop-after-stream-seconds", "1"}));
    QVERIFY(link.wait_connected_and_idle());
    QVERIFY(link.start_acquisition(1000));
    QTRY_VERIFY_WITH_TIMEOUT(!link.thread->is_connected, wait_ms);
    QVERIFY(!link.thread->snapshot().acquiring);
    QTRY_COMPARE_WITH_TIMEOUT(link.recorder->connections.last(),
        qMakePair(Connection_code::closed, false), Event_wait::ms);
    QVERIFY(counters_run_from_one(published_counters(*link.recorder, 1000)));
}

void Test_link_sim::serial_drop_reported_once_and_reconnects()
{
    Sim_link link;
    QVERIFY(link.start({"--drop-after-requests", "12"}, false));
    QVERIFY(link.wait_connected_and_idle());
    link.thread->status_polling = true;
    QTRY_VERIFY_WITH_TIMEOUT(!link.thread->is_connected, wait_ms);
    // The port reports the loss once; the worker then ends and reports that.
    QVERIFY(link.thread->wait(wait_ms));
    QTest::qWait(200);
    QCOMPARE(link.recorder->connections_without_timeouts(),
        (QList<QPair<Connection_code, bool>> {{Connection_code::connected, true},
            {Connection_code::closed, false}, {Connection_code::closed, false}}));

    // The unit comes back behind the same link name.
    link.connect_thread(false);
    QVERIFY(link.wait_connected_and_idle());
    QCOMPARE(link.thread->snapshot().korvex_name, QString("KORVEX-01"));
}

QTEST_GUILESS_MAIN(Test_link_sim)
#include "test_link_sim.moc"
