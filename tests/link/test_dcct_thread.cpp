// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/link/unit_link.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QtTest>

#include "tests/support/event_waits.h"
#include <atomic>
#include <memory>

namespace {

const QHostAddress peer_address = unit_link_address;

// Shared by the _data slots of tests that must behave alike over TCP and over a pseudo-terminal;
// the tests pass the column on to Unit_link.
void add_transport_rows()
{
    QTest::addColumn<bool>("tcp");
    // clang-format off
    QTest::newRow("tcp") << true;
    QTest::newRow("pty") << false;
    // clang-format on
}

// Builds what the link should publish for lines numbered first to last, each reading n + 0.5.
// Sample 1 is at time 0.0 and the others at n / frequency, so at 10 Hz samples 1, 2 and 16 fall at
// 0.0, 0.2 and 1.6. The pairs are compared with ==, without tolerance, so the time has to come
// from the same division as in the link.
QList<QPair<double, double>> expected_samples(int first, int last, double frequency)
{
    QList<QPair<double, double>> samples;
    for (int n = first; n <= last; ++n)
        samples.append({n == 1 ? 0.0 : n / frequency, n + 0.5});
    return samples;
}

} // namespace

class Test_dcct_thread : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { register_dcct_data_metatype(); }
    void greeting_queues_identity_queries_data() { add_transport_rows(); }
    void greeting_queues_identity_queries();
    void greeting_finds_unit_acquiring();
    void greeting_looks_past_a_stream_left_running();
    void greeting_takes_an_empty_line_as_answer_data();
    void greeting_takes_an_empty_line_as_answer();
    void silent_unit_ends_the_link_data() { add_transport_rows(); }
    void silent_unit_ends_the_link();
    void refused_connection_reported_once();
    void tcp_unit_going_away_resets_record();
    void serial_unit_going_away_reported_once();
    void missing_serial_port_is_an_open_error();
    void idle_ticks_poll_status();
    void plain_and_argument_enqueue();
    void unknown_number_and_missing_argument_send_nothing();
    void status_error_bit_queries_errors_at_once();
    void reading_skipped_while_trigger_in();
    void start_refused_keeps_queue();
    void stream_fills_double_buffer_data() { add_transport_rows(); }
    void stream_fills_double_buffer();
    void stream_read_as_it_arrives_however_cut_data() { add_transport_rows(); }
    void stream_read_as_it_arrives_however_cut();
    void batches_wait_for_a_lagging_pacing_receiver();
    void a_lagging_receiver_off_the_pace_holds_nothing_back();
    void queue_dropped_while_streaming();
    void stop_files_lines_in_flight_and_publishes_last_buffer();
    void stop_refused_keeps_streaming();
    void sd_listing_one_entry_per_name();
    void sd_listing_failure_leaves_lists_empty();
    void sd_read_keeps_content_exact();
    void sd_read_refuses_name_with_line_break();
};

void Test_dcct_thread::greeting_queues_identity_queries()
{
    QFETCH(bool, tcp);
    Unit_link link(tcp);
    link.unit.answer("ver:?", "ver:1.0.4\r");
    QVERIFY(link.start_greeted());

    QCOMPARE(link.peer.requests(),
        (greeting + QByteArrayList {"ver:?", "status:?", "korvex:name:?", "dcct:des:?"}));
    QCOMPARE(link.recorder->connections.first(), qMakePair(Connection_code::connected, true));
    QVERIFY(link.thread->is_connected);
    const Dcct_data d = link.thread->snapshot();
    QCOMPARE(d.korvex_f_ver, QString("1.0.4"));
    QCOMPARE(d.korvex_name, QString("Bench 1"));
    QCOMPARE(d.dcct_des, QString("Head A (first)"));
    QVERIFY(d.korvex_ready);
    QVERIFY(!d.acquiring);
    // The plain enqueues of the greeting owe one status report, delivered when idle.
    QTRY_VERIFY_WITH_TIMEOUT(!link.recorder->statuses.isEmpty(), Event_wait::ms);
    QCOMPARE(link.recorder->statuses.last().korvex_name, QString("Bench 1"));
    QVERIFY(link.recorder->found_acquiring.isEmpty());
}

void Test_dcct_thread::greeting_finds_unit_acquiring()
{
    Unit_link link;
    link.unit.answer("STATUS:?", "2080001\r");
    link.unit.answer("status:?", "2080001\r");
    link.unit.answer("acqt:?", "01\r");
    link.start();
    QTRY_COMPARE_WITH_TIMEOUT(link.recorder->found_acquiring.size(), 1, wait_ms);

    QCOMPARE(link.peer.requests(),
        (greeting
            + QByteArrayList {
                "ver:?", "korvex:name:?", "dcct:sn:?", "acqt:?", "freq:?", "status:?"}));
    const Dcct_data d = link.recorder->found_acquiring.first();
    QVERIFY(d.acquiring);
    QCOMPARE(d.acq_type, 1u);
    QCOMPARE(d.frequency, QString("10"));
    QCOMPARE(d.korvex_f_ver, QString("2.1.0"));
    // status_updated comes right before korvex_is_acquiring.
    const int found = link.recorder->events.indexOf("acquiring");
    QVERIFY(found > 0);
    QCOMPARE(link.recorder->events.at(found - 1), QString("status"));
    QCOMPARE(link.thread->queue_length(), 0);
}

void Test_dcct_thread::greeting_looks_past_a_stream_left_running()
{
    // A unit still streaming from an earlier session: its first answers are buried in samples
    // until PRINT:OFF is through.
    Unit_link link;
    Scripted_peer::Answer buried;
    for (int n = 1; n <= 3; ++n)
        buried.append({5, QByteArray::number(n) + " 00 1.5\r"});
    link.unit.answer(" ", buried + Scripted_peer::answer("KORVEX\r"));
    QVERIFY(link.start_greeted());
    QVERIFY(link.thread->is_connected);
    QCOMPARE(link.recorder->count_code(Connection_code::network_error), 0);
}

void Test_dcct_thread::greeting_takes_an_empty_line_as_answer_data()
{
    QTest::addColumn<bool>("tcp");
    QTest::addColumn<QByteArray>("answer");
    for (const bool tcp : {true, false}) {
        const char *transport = tcp ? " tcp" : " pty";
        // clang-format off
        QTest::newRow(qPrintable(QString("cr") + transport)) << tcp << QByteArray("\r");
        QTest::newRow(qPrintable(QString("crlf") + transport)) << tcp << QByteArray("\r\n");
        QTest::newRow(qPrintable(QString("blanks, cr") + transport)) << tcp << QByteArray("  \r");
        // clang-format on
    }
}

// A unit that answers the blank with an empty line answers: the link is up and greeted.
void Test_dcct_thread::greeting_takes_an_empty_line_as_answer()
{
    QFETCH(bool, tcp);
    QFETCH(QByteArray, answer);
    Unit_link link(tcp);
    link.unit.answer(" ", answer);
    QVERIFY(link.start_greeted());
    QVERIFY(link.thread->is_connected);
    QCOMPARE(link.recorder->connections_without_timeouts(),
        (QList<QPair<Connection_code, bool>> {{Connection_code::connected, true}}));
}

void Test_dcct_thread::silent_unit_ends_the_link()
{
    QFETCH(bool, tcp);
    Unit_link link(tcp);
    link.unit.otherwise({});
    link.unit.answer(" ", QByteArray());
    link.peer.set_script({});
    link.start();
    QVERIFY(link.thread->wait(wait_ms));
    const Connection_code not_answering
        = tcp ? Connection_code::network_error : Connection_code::serial_not_answering;
    QTRY_COMPARE_WITH_TIMEOUT(link.recorder->connections_without_timeouts(),
        (QList<QPair<Connection_code, bool>> {{Connection_code::connected, true},
            {not_answering, false}, {Connection_code::closed, false}}),
        Event_wait::ms);
    QCOMPARE(link.peer.requests(), (QByteArrayList {" ", " "}));
    QCOMPARE(link.thread->queue_length(), 0);
    QVERIFY(!link.thread->is_connected);
}

void Test_dcct_thread::refused_connection_reported_once()
{
    QTcpServer probe;
    QVERIFY(probe.listen(peer_address, 0));
    const quint16 closed_port = probe.serverPort();
    probe.close();

    Dcct_thread thread(
        Link_address::ethernet(peer_address.toString(), QString::number(closed_port)), 20);
    Thread_recorder recorder(&thread);
    thread.start();
    QVERIFY(thread.wait(wait_ms));
    // The socket reports the link closed, the refusal comes once, and the thread's end last.
    QTRY_COMPARE_WITH_TIMEOUT(recorder.connections,
        (QList<QPair<Connection_code, bool>> {{Connection_code::closed, false},
            {Connection_code::connection_refused, false}, {Connection_code::closed, false}}),
        Event_wait::ms);
    QVERIFY(!thread.is_connected);
}

void Test_dcct_thread::tcp_unit_going_away_resets_record()
{
    Unit_link link;
    QVERIFY(link.start_greeted());
    QCOMPARE(link.thread->snapshot().korvex_name, QString("Bench 1"));
    const int before = link.recorder->connections.size();
    link.peer.go_away();
    QTRY_VERIFY_WITH_TIMEOUT(!link.thread->is_connected, wait_ms);
    // A peer closing is a network error to the socket, then the link closes and, since nothing
    // can come over it any more, the worker ends: the next start connects anew.
    QVERIFY(link.thread->wait(wait_ms));
    QTRY_COMPARE_WITH_TIMEOUT(link.recorder->connections.mid(before),
        (QList<QPair<Connection_code, bool>> {{Connection_code::network_error, false},
            {Connection_code::connected, false}, {Connection_code::closed, false},
            {Connection_code::closed, false}}),
        Event_wait::ms);
    QTRY_COMPARE_WITH_TIMEOUT(
        link.recorder->statuses.last().korvex_name, QString("-"), Event_wait::ms);
    QCOMPARE(link.thread->snapshot().korvex_name, QString("-"));
}

void Test_dcct_thread::serial_unit_going_away_reported_once()
{
    Unit_link link(false);
    QVERIFY(link.start_greeted());
    link.thread->status_polling = true;
    const int before = link.recorder->connections.size();
    link.peer.go_away();
    QTRY_VERIFY_WITH_TIMEOUT(!link.thread->is_connected, wait_ms);
    // Give a repeating port error every chance to flood before counting.
    QTest::qWait(200);
    // Reported once by the port, once more as the worker, with nothing left to do, ends.
    QVERIFY(link.thread->wait(wait_ms));
    QTRY_COMPARE_WITH_TIMEOUT(link.recorder->connections.mid(before),
        (QList<QPair<Connection_code, bool>> {
            {Connection_code::closed, false}, {Connection_code::closed, false}}),
        Event_wait::ms);
    QCOMPARE(link.thread->snapshot().korvex_name, QString("-"));
    QTRY_COMPARE_WITH_TIMEOUT(link.recorder->connections.size(), before + 2, Event_wait::ms);
}

void Test_dcct_thread::missing_serial_port_is_an_open_error()
{
    QTemporaryDir dir;
    Dcct_thread thread(Link_address::serial(dir.filePath("no-such-port")), 20);
    Thread_recorder recorder(&thread);
    thread.start();
    QVERIFY(thread.wait(wait_ms));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.connections,
        (QList<QPair<Connection_code, bool>> {
            {Connection_code::serial_open_error, false}, {Connection_code::closed, false}}),
        Event_wait::ms);
}

void Test_dcct_thread::idle_ticks_poll_status()
{
    Unit_link link;
    QVERIFY(link.start_greeted());
    const int first = link.peer.request_count();
    const int reports = link.recorder->statuses.size();
    link.thread->status_polling = true;
    QTRY_VERIFY_WITH_TIMEOUT(link.recorder->statuses.size() >= reports + 3, wait_ms);
    link.thread->status_polling = false;
    QVERIFY(link.wait_for_idle());
    QTest::qWait(100);
    // One status:? per report: queue it, perform it, report it.
    const QByteArrayList polled = link.requests_since(first);
    QCOMPARE(polled.size(), link.recorder->statuses.size() - reports);
    for (const QByteArray &request : polled)
        QCOMPARE(request, QByteArray("status:?"));
}

void Test_dcct_thread::plain_and_argument_enqueue()
{
    Unit_link link;
    QVERIFY(link.start_greeted());
    const int first = link.peer.request_count();
    const int reports = link.recorder->statuses.size();

    link.thread->enqueue_command(Command_id::set_frequency, QStringLiteral("1000"));
    QVERIFY(link.wait_for_requests(first + 1));
    QVERIFY(link.wait_for_idle());
    QTest::qWait(100);
    QCOMPARE(link.recorder->statuses.size(), reports);

    link.thread->enqueue_command(Command_id::set_frequency, QStringLiteral("2000"));
    link.thread->enqueue_command(Command_id::query_frequency);
    QTRY_COMPARE_WITH_TIMEOUT(link.recorder->statuses.size(), reports + 1, Event_wait::ms);
    QCOMPARE(link.recorder->statuses.last().frequency, QString("10"));
    QCOMPARE(link.requests_since(first), (QByteArrayList {"freq:1000", "freq:2000", "freq:?"}));
}

void Test_dcct_thread::unknown_number_and_missing_argument_send_nothing()
{
    Unit_link link;
    QVERIFY(link.start_greeted());
    const int first = link.peer.request_count();
    link.thread->enqueue_command(Command_id(2));
    link.thread->enqueue_command(Command_id::set_frequency); // a setter queued without its argument
    link.thread->enqueue_command(Command_id::query_frequency);
    QVERIFY(link.wait_for_requests(first + 1));
    QVERIFY(link.wait_for_idle());
    QCOMPARE(link.requests_since(first), QByteArrayList {"freq:?"});
}

void Test_dcct_thread::status_error_bit_queries_errors_at_once()
{
    Unit_link link;
    QVERIFY(link.start_greeted());
    const int first = link.peer.request_count();
    link.unit.answer("status:?", "2\r");
    link.unit.answer("err:?", "120\r");
    link.thread->enqueue_command(Command_id::query_status);
    QVERIFY(link.wait_for_requests(first + 2));
    QVERIFY(link.wait_for_idle());
    Dcct_data d = link.thread->snapshot();
    QVERIFY(d.error && d.sd_full && d.dcct_fault);

    // A refused status query leaves error set, and err:? still follows.
    link.unit.answer("status:?", "NAK\r");
    link.thread->enqueue_command(Command_id::query_status);
    QVERIFY(link.wait_for_requests(first + 4));
    QCOMPARE(
        link.requests_since(first), (QByteArrayList {"status:?", "err:?", "status:?", "err:?"}));
}

void Test_dcct_thread::reading_skipped_while_trigger_in()
{
    Unit_link link;
    QVERIFY(link.start_greeted());
    const int first = link.peer.request_count();
    link.unit.answer("trg:?", "IN\r");
    link.unit.answer("get", "1.25\r");
    link.thread->enqueue_command(Command_id::query_trigger);
    link.thread->enqueue_command(Command_id::read_current);
    link.thread->enqueue_command(Command_id::query_frequency);
    QVERIFY(link.wait_for_requests(first + 2));
    QVERIFY(link.wait_for_idle());
    QCOMPARE(link.requests_since(first), (QByteArrayList {"trg:?", "freq:?"}));

    link.unit.answer("trg:?", "OFF\r");
    link.thread->enqueue_command(Command_id::query_trigger);
    link.thread->enqueue_command(Command_id::read_current);
    QVERIFY(link.wait_for_requests(first + 4));
    QVERIFY(link.wait_for_idle());
    QCOMPARE(link.thread->snapshot().current, 1.25);
}

void Test_dcct_thread::start_refused_keeps_queue()
{
    Unit_link link;
    QVERIFY(link.start_greeted());
    const int first = link.peer.request_count();
    link.unit.answer("acq:ON", "NAK\r");
    link.thread->enqueue_command(Command_id::set_acquisition, QStringLiteral("ON"));
    link.thread->enqueue_command(Command_id::query_frequency);
    QTRY_COMPARE_WITH_TIMEOUT(link.recorder->starts.size(), 1, wait_ms);
    QVERIFY(!link.recorder->starts.first().acquiring);
    QVERIFY(link.wait_for_requests(first + 2));
    QCOMPARE(link.requests_since(first), (QByteArrayList {"acq:ON", "freq:?"}));

    // Accepted, the start drops whatever was queued behind it.
    link.unit.answer("acq:ON", "ACK\r");
    link.thread->enqueue_command(Command_id::set_acquisition, QStringLiteral("ON"));
    link.thread->enqueue_command(Command_id::set_frequency, QStringLiteral("5"));
    link.thread->enqueue_command(Command_id::query_ts);
    QTRY_COMPARE_WITH_TIMEOUT(link.recorder->starts.size(), 2, wait_ms);
    QVERIFY(link.recorder->starts.last().acquiring);
    QCOMPARE(link.thread->queue_length(), 0);
    QTest::qWait(100);
    QCOMPARE(link.requests_since(first), (QByteArrayList {"acq:ON", "freq:?", "acq:ON"}));
}

// Starts an acquisition as the main window does: frequency, printing, start.
static bool start_streaming(Unit_link &link)
{
    link.thread->enqueue_command(Command_id::query_frequency);
    link.thread->enqueue_command(Command_id::set_print, QStringLiteral("ON"));
    link.thread->enqueue_command(Command_id::set_acquisition, QStringLiteral("ON"));
    return QTest::qWaitFor([&] { return link.recorder->starts.size() == 1; }, wait_ms)
        && link.recorder->starts.first().acquiring && link.recorder->starts.first().print_on;
}

void Test_dcct_thread::stream_fills_double_buffer()
{
    QFETCH(bool, tcp);
    Unit_link link(tcp);
    QVERIFY(link.start_greeted());
    QVERIFY(start_streaming(link));

    // Lines cut at odd places across writes, as a real transport delivers them.
    QByteArray all;
    for (int n = 1; n <= 16; ++n)
        all += QByteArray::number(n) + " 00 " + QByteArray::number(n) + ".5\r";
    for (int at = 0; at < all.size(); at += 37) {
        link.peer.send(all.mid(at, 37));
        QTest::qWait(25);
    }
    QTRY_COMPARE_WITH_TIMEOUT(link.recorder->published_samples().size(), 16, wait_ms);
    QCOMPARE(link.recorder->published_samples(), expected_samples(1, 16, 10.0));
    // One batch per tick, of what the tick filed; a channel the unit does not stream stays
    // empty.
    for (const Sample_batch &batch : link.recorder->batches) {
        QCOMPARE(batch.current.size(), batch.size());
        QCOMPARE(batch.seconds.size(), batch.size());
        QVERIFY(batch.head_temp.isEmpty() && batch.ext_temp.isEmpty() && batch.adc_temp.isEmpty());
    }
    // Each batch is followed by a status report of the same record.
    const int batches = link.recorder->batches.size();
    QVERIFY(batches > 1);
    QCOMPARE(link.recorder->events.count("data"), batches);
    for (int i = 0; i < link.recorder->events.size(); ++i) {
        if (link.recorder->events.at(i) == QLatin1String("data")) {
            QTRY_VERIFY_WITH_TIMEOUT(link.recorder->events.size() > i + 1, Event_wait::ms);
            QCOMPARE(link.recorder->events.at(i + 1), QString("status"));
        }
    }
    QCOMPARE(link.thread->snapshot().current, 16.5);
}

void Test_dcct_thread::stream_read_as_it_arrives_however_cut()
{
    QFETCH(bool, tcp);
    Unit_link link(tcp);
    // Ticks far apart: the stream is read as it arrives, not on them.
    QVERIFY(link.start_greeted(200));
    QVERIFY(start_streaming(link));

    const auto line = [](int n) {
        return QByteArray::number(n) + " 00 " + QByteArray::number(n) + ".5\r";
    };
    // Each write ends with a line cut after `cut` bytes; the next write brings the rest. The
    // whole line before the cut shows, once filed, that the cut part has been read too.
    const int first = 101;
    int n = first - 1;
    // Lines of one length from here on: every cut falls inside one.
    for (int cut = 1; cut < line(first).size(); ++cut) {
        const QByteArray cut_line = line(n + 2);
        link.peer.send(line(n + 1) + cut_line.left(cut));
        QTRY_COMPARE_WITH_TIMEOUT(link.thread->snapshot().current, n + 1.5, wait_ms);
        link.peer.send(cut_line.mid(cut));
        QTRY_COMPARE_WITH_TIMEOUT(link.thread->snapshot().current, n + 2.5, wait_ms);
        n += 2;
    }
    QTRY_COMPARE_WITH_TIMEOUT(link.recorder->published_samples().size(), n - first + 1, wait_ms);
    QCOMPARE(link.recorder->published_samples(), expected_samples(first, n, 10.0));
}

void Test_dcct_thread::batches_wait_for_a_lagging_pacing_receiver()
{
    Unit_link link;
    QVERIFY(link.start_greeted());
    QVERIFY(start_streaming(link));
    link.thread->unpublished_limit = 1000;

    // The owner paces the link unless told otherwise (the command line's writer relies on it).
    // It stalls: its thread handles no events while the unit floods it. One batch is out; the
    // rest waits in the link, which stops reading once past its bound, so at most one read
    // beyond the bound waits whatever the unit sends.
    const int rounds = 5;
    const int per_round = 10000;
    for (int round = 0; round < rounds; ++round) {
        link.peer.send_samples(round * per_round + 1, (round + 1) * per_round, 500);
        QThread::msleep(200);
    }
    const int waiting = link.thread->unpublished_samples();
    QVERIFY2(waiting > 0 && waiting <= link.thread->unpublished_limit + 2 * per_round,
        qPrintable(QString::number(waiting)));
    QCOMPARE(link.recorder->batches.size(), 0); // nothing delivered while stalled

    // Once it catches up, every sample arrives, once and in order.
    QTRY_COMPARE_WITH_TIMEOUT(
        link.recorder->published_samples().size(), rounds * per_round, wait_ms);
    QCOMPARE(link.recorder->published_samples(), expected_samples(1, rounds * per_round, 10.0));
}

void Test_dcct_thread::a_lagging_receiver_off_the_pace_holds_nothing_back()
{
    // The pace is kept by a receiver on a thread of its own (the recorder's place); the owner's
    // receivers lag as a busy window does.
    QThread pacer_thread;
    QObject pacer;
    pacer.moveToThread(&pacer_thread);
    pacer_thread.start();
    const struct Stop
    {
        QThread &thread;
        ~Stop()
        {
            thread.quit();
            thread.wait();
        }
    } stop_pacer {pacer_thread};
    std::atomic<qint64> paced_samples {0};
    Unit_link link;
    QVERIFY(link.start_greeted());
    QVERIFY(start_streaming(link));
    link.thread->unpublished_limit = 1000;
    // What the pacing receiver's side is given, counted as the link hands it out.
    connect(
        link.thread.get(), &Dcct_thread::samples_published, &pacer,
        [&](const Sample_batch &batch) { paced_samples += batch.size(); }, Qt::DirectConnection);
    link.thread->pace_by(&pacer);

    // The owner's thread handles no events at all until the unit's whole flood has been read,
    // filed and published: nothing waits for it.
    const int rounds = 5;
    const int per_round = 10000;
    for (int round = 0; round < rounds; ++round) {
        link.peer.send_samples(round * per_round + 1, (round + 1) * per_round, 500);
        QThread::msleep(200);
    }
    QElapsedTimer stalled;
    stalled.start();
    while (paced_samples < rounds * per_round && stalled.elapsed() < wait_ms)
        QThread::msleep(20);
    QCOMPARE(paced_samples.load(), qint64(rounds * per_round));
    QCOMPARE(link.recorder->batches.size(), 0); // the owner's receivers have had nothing yet
    QCOMPARE(link.thread->unpublished_samples(), 0);

    // The lagging receivers get every sample too, once and in order, when they get to run.
    QTRY_COMPARE_WITH_TIMEOUT(
        link.recorder->published_samples().size(), rounds * per_round, wait_ms);
    QCOMPARE(link.recorder->published_samples(), expected_samples(1, rounds * per_round, 10.0));
}

void Test_dcct_thread::queue_dropped_while_streaming()
{
    Unit_link link;
    QVERIFY(link.start_greeted());
    QVERIFY(start_streaming(link));
    const int first = link.peer.request_count();
    link.thread->enqueue_command(Command_id::query_status);
    link.thread->enqueue_command(Command_id::set_acquisition, QStringLiteral("OFF"));
    QTRY_COMPARE_WITH_TIMEOUT(link.thread->queue_length(), 0, Event_wait::ms);
    link.peer.send_samples(1, 6);
    QTRY_COMPARE_WITH_TIMEOUT(link.recorder->published_samples().size(), 6, wait_ms);
    QCOMPARE(link.peer.request_count(), first);

    link.thread->enqueue_command(Command_id::set_acquisition, QStringLiteral("OFF"));
    QVERIFY(link.wait_for_requests(first + 1));
    QTRY_VERIFY_WITH_TIMEOUT(!link.thread->snapshot().acquiring, Event_wait::ms);
    QCOMPARE(link.requests_since(first), QByteArrayList {"acq:OFF"});
}

void Test_dcct_thread::stop_files_lines_in_flight_and_publishes_last_buffer()
{
    Unit_link link;
    QVERIFY(link.start_greeted());
    QVERIFY(start_streaming(link));
    link.peer.send_samples(1, 10, 3);
    QTRY_COMPARE_WITH_TIMEOUT(link.recorder->published_samples().size(), 10, wait_ms);
    const int before_stop = link.recorder->batches.size();

    // The stop crosses lines still in flight; the acknowledgement follows the last of them.
    link.unit.answer("acq:OFF",
        Scripted_peer::Answer {{0, "11 00 11.5\r12 00 1"}, {20, "2.5\r13 00 13.5\rACK\r"}});
    link.thread->enqueue_command(Command_id::set_acquisition, QStringLiteral("OFF"));
    QTRY_VERIFY_WITH_TIMEOUT(!link.thread->snapshot().acquiring, wait_ms);
    QTRY_COMPARE_WITH_TIMEOUT(link.recorder->batches.size(), before_stop + 1, Event_wait::ms);
    QCOMPARE(link.recorder->published_samples(), expected_samples(1, 13, 10.0));
    QCOMPARE(link.recorder->batches.last().size(), 3);
}

void Test_dcct_thread::stop_refused_keeps_streaming()
{
    Unit_link link;
    QVERIFY(link.start_greeted());
    QVERIFY(start_streaming(link));
    link.unit.answer("acq:OFF", Scripted_peer::Answer {{0, "1 00 1.5\rgarbage\r"}, {0, "NAK\r"}});
    QList<Dcct_data> stop_reports;
    connect(
        link.thread.get(), &Dcct_thread::korvex_stop_acquire, this,
        [&](const Dcct_data &d) { stop_reports.append(d); }, Qt::QueuedConnection);
    link.thread->enqueue_command(Command_id::set_acquisition, QStringLiteral("OFF"));
    // Samples sent before the refusal has been read would come before the reply's own line.
    QTRY_COMPARE_WITH_TIMEOUT(stop_reports.size(), 1, wait_ms);
    link.peer.send_samples(2, 6);
    QTRY_COMPARE_WITH_TIMEOUT(link.recorder->published_samples().size(), 6, wait_ms);
    QVERIFY(link.thread->snapshot().acquiring);
    QCOMPARE(link.recorder->published_samples(), expected_samples(1, 6, 10.0));
}

void Test_dcct_thread::sd_listing_one_entry_per_name()
{
    Unit_link link;
    QVERIFY(link.start_greeted());
    const int first = link.peer.request_count();
    link.unit.answer("SD:LS",
        Scripted_peer::Answer {
            {0, "LOG0001.TXT\r\nLOG00"}, {20, "02.TXT\r\n\r\nBACKUP-ACK"}, {20, ".TXT\r\nACK\r"}});
    link.unit.answer("SD:SIZE:LOG0001.TXT", "1024\r");
    link.unit.answer("SD:SIZE:LOG0002.TXT", QByteArray());
    link.unit.answer("SD:SIZE:BACKUP-ACK.TXT", "77\r");
    link.thread->enqueue_command(Command_id::list_sd_files);
    QVERIFY(link.wait_for_requests(first + 4));
    QVERIFY(link.wait_for_idle());
    const Dcct_data d = link.recorder->statuses.last();
    QCOMPARE(d.sd_files, (QStringList {"LOG0001.TXT", "LOG0002.TXT", "BACKUP-ACK.TXT"}));
    // The unanswered size keeps its place as unknown, so the sizes never shift.
    QCOMPARE(d.sd_file_sizes, (QList<double> {1024, -1, 77}));
    QCOMPARE(link.requests_since(first),
        (QByteArrayList {
            "SD:LS", "SD:SIZE:LOG0001.TXT", "SD:SIZE:LOG0002.TXT", "SD:SIZE:BACKUP-ACK.TXT"}));
}

void Test_dcct_thread::sd_listing_failure_leaves_lists_empty()
{
    Unit_link link;
    QVERIFY(link.start_greeted());
    link.unit.answer("SD:LS", "NAK\r");
    link.thread->enqueue_command(Command_id::list_sd_files);
    QTRY_VERIFY_WITH_TIMEOUT(link.peer.requests().contains("SD:LS"), wait_ms);
    QVERIFY(link.wait_for_idle());
    const Dcct_data d = link.recorder->statuses.last();
    QVERIFY(d.sd_files.isEmpty() && d.sd_file_sizes.isEmpty());
}

void Test_dcct_thread::sd_read_keeps_content_exact()
{
    Unit_link link;
    QVERIFY(link.start_greeted());
    const QByteArray content = "12.03.2026 10:00:00 1.5\r\nBACKUP-ACKNOWLEDGED\r\nlast\r\n";
    link.unit.answer("SD:READ:LOG0001.TXT",
        Scripted_peer::Answer {{0, content.left(20)}, {20, content.mid(20) + "ACK\r"}});
    link.thread->enqueue_command(Command_id::read_sd_file, QStringLiteral("LOG0001.TXT"));
    QTRY_COMPARE_WITH_TIMEOUT(link.recorder->files.size(), 1, wait_ms);
    QCOMPARE(link.recorder->files.first().sd_file_lines.join(QString()).toLatin1(), content);

    link.unit.answer("SD:READ:LOG0002.TXT", "NAK\r");
    link.thread->enqueue_command(Command_id::read_sd_file, QStringLiteral("LOG0002.TXT"));
    QTRY_COMPARE_WITH_TIMEOUT(link.recorder->files.size(), 2, wait_ms);
    QVERIFY(link.recorder->files.last().sd_file_lines.isEmpty());
}

void Test_dcct_thread::sd_read_refuses_name_with_line_break()
{
    Unit_link link;
    QVERIFY(link.start_greeted());
    const int first = link.peer.request_count();
    link.thread->enqueue_command(Command_id::read_sd_file, QStringLiteral("A.TXT\rSD:RM:A.TXT"));
    link.thread->enqueue_command(Command_id::query_frequency);
    QTRY_COMPARE_WITH_TIMEOUT(link.recorder->files.size(), 1, wait_ms);
    QVERIFY(link.recorder->files.first().sd_file_lines.isEmpty());
    QVERIFY(link.wait_for_requests(first + 1));
    QCOMPARE(link.requests_since(first), QByteArrayList {"freq:?"});
}

QTEST_GUILESS_MAIN(Test_dcct_thread)
#include "test_dcct_thread.moc"
