// SPDX-License-Identifier: GPL-3.0-or-later
// The link against units that misbehave: lost links mid-exchange, late replies, endless or
// huge SD transfers, unusable numbers. Each case is a small scripted unit.

#include "link/reply_assembler.h"
#include "link/sd_transfers.h"
#include "tests/link/unit_link.h"

#include <QElapsedTimer>
#include <QtTest>

#include "tests/support/event_waits.h"
#include <cmath>

// QFETCH and addColumn carry this type through QVariant, so it needs a metatype. The macro has to
// stand at global scope, before the first test that uses the type.
Q_DECLARE_METATYPE(Scripted_peer::Answer)

namespace {

// Adds the row under a name ending in " tcp" or " pty", which keeps the two runs of a case apart:
// "listing" becomes "listing pty". The transport is streamed here as the first value, so a table
// using this helper must add its "tcp" column first. The caller gets the row back through the
// pointer and streams the remaining columns in order.
void add_row(const char *name, bool tcp, QTestData *&row)
{
    row = &QTest::newRow(qPrintable(QString(name) + (tcp ? " tcp" : " pty")));
    *row << tcp;
}

// The same piece count times, each with a delay of gap_ms. No closing ACK is added, so such an
// answer keeps a transfer busy without finishing it: 40 pieces at 100 ms take about 4 s, well over
// the limits of 1 s set in these tests.
Scripted_peer::Answer drip(const QByteArray &piece, int count, int gap_ms)
{
    Scripted_peer::Answer answer;
    for (int i = 0; i < count; ++i)
        answer.append({gap_ms, piece});
    return answer;
}

// Numbers are padded to four digits, so names(30) runs from LOG0001.TXT to LOG0030.TXT. The
// closing ACK is left out and callers append it.
QByteArray names(int count)
{
    QByteArray listing;
    for (int i = 1; i <= count; ++i)
        listing += "LOG" + QByteArray::number(i).rightJustified(4, '0') + ".TXT\r\n";
    return listing;
}

// Where in the recorder's events the first report of a lost link is.
int first_loss_event(const Thread_recorder &recorder)
{
    // The recorder keeps the order of events and the connection reports in two lists. This index
    // walks the second one and moves on only at a "connection" event, so that the n-th such event
    // is matched with the n-th report.
    int connection = 0;
    for (int i = 0; i < recorder.events.size(); ++i) {
        if (recorder.events.at(i) != QLatin1String("connection"))
            continue;
        // A report of "not connected" with the timeout code is passed over: only another code
        // counts as the loss.
        if (!recorder.connections.at(connection).second
            && recorder.connections.at(connection).first != Connection_code::timeout)
            return i;
        ++connection;
    }
    // Callers wait for a result of 0 or more before they use it as a position.
    return -1;
}

} // namespace

class Test_hostile_unit : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this once before the first case, so the type is registered before any link
    // thread emits a record.
    void initTestCase() { register_dcct_data_metatype(); }
    void link_lost_during_an_exchange_data();
    void link_lost_during_an_exchange();
    void late_replies_are_not_taken_for_the_next_request_data();
    void late_replies_are_not_taken_for_the_next_request();
    void two_line_reply_owes_nothing();
    void all_performed_covers_the_command_in_flight();
    void sd_listing_bounds_data();
    void sd_listing_bounds();
    void sd_read_outcomes_data();
    void sd_read_outcomes();
    void quit_ends_a_long_transfer();
    void file_names_go_back_as_listed_data();
    void file_names_go_back_as_listed();
    void unusable_frequency_counts_samples_data();
    void unusable_frequency_counts_samples();
    void file_sizes_are_validated_data();
    void file_sizes_are_validated();
    void unit_texts_are_capped_data();
    void unit_texts_are_capped();
    void sd_names_are_capped();
};

void Test_hostile_unit::link_lost_during_an_exchange_data()
{
    QTest::addColumn<bool>("tcp");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QByteArray>("request");
    for (const bool tcp : {true, false}) {
        QTestData *row = nullptr;
        add_row("name query", tcp, row);
        *row << 73 << QString() << QByteArray("korvex:name:?");
        add_row("get (stops the timer)", tcp, row);
        *row << 4 << QString() << QByteArray("get");
        add_row("file read", tcp, row);
        *row << 97 << QString("A.TXT") << QByteArray("SD:READ:A.TXT");
        add_row("listing", tcp, row);
        *row << 96 << QString() << QByteArray("SD:LS");
    }
}

// The unit goes away while the link waits for its answer: the record stays reset and nothing
// but the loss report is emitted, however long the thread keeps ticking.
void Test_hostile_unit::link_lost_during_an_exchange()
{
    QFETCH(bool, tcp);
    QFETCH(int, number);
    QFETCH(QString, argument);
    QFETCH(QByteArray, request);
    Unit_link link(tcp);
    link.reply_timeout = 1000;
    link.unit.answer("SD:SIZE:A.TXT", "12\r");
    link.unit.answer(request, QByteArray());
    QVERIFY(link.start_greeted());
    link.thread->status_polling = true;
    if (argument.isEmpty())
        link.thread->enqueue_command(Command_id(number));
    else
        link.thread->enqueue_command(Command_id(number), argument);
    QTRY_VERIFY_WITH_TIMEOUT(link.peer.requests().contains(request), wait_ms);
    link.peer.go_away();
    QTRY_VERIFY_WITH_TIMEOUT(!link.thread->is_connected, wait_ms);
    QTRY_VERIFY_WITH_TIMEOUT(first_loss_event(*link.recorder) >= 0, Event_wait::ms);
    QTest::qWait(600); // thirty ticks of the thread

    const Dcct_data after = link.thread->snapshot();
    QCOMPARE(after.korvex_name, QString("-"));
    QCOMPARE(after.current, 0.0);
    const QStringList since_loss = link.recorder->events.mid(first_loss_event(*link.recorder));
    for (const QString &event : since_loss)
        QVERIFY2(event == QLatin1String("connection") || event == QLatin1String("status"),
            qPrintable(since_loss.join(' ')));
    // TCP reports the error, the closing and the closed socket, each with its status report;
    // the serial port reports its loss once.
    QVERIFY2(since_loss.count("status") <= (tcp ? 3 : 0), qPrintable(since_loss.join(' ')));
    for (const Dcct_data &d :
        link.recorder->statuses.mid(link.recorder->statuses.size() - since_loss.count("status")))
        QCOMPARE(d.korvex_name, QString("-"));
}

void Test_hostile_unit::late_replies_are_not_taken_for_the_next_request_data()
{
    QTest::addColumn<bool>("tcp");
    QTest::addColumn<int>("delay_ms");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("head");
    QTest::addColumn<int>("unanswered");
    for (const bool tcp : {true, false}) {
        QTestData *row = nullptr;
        add_row("late, within the time-out", tcp, row);
        *row << 300 << "Bench 1"
             << "Head A" << 0;
        add_row("later than the time-out", tcp, row);
        *row << 800 << ""
             << "" << 2;
    }
}

// A unit that answers every request after the time-out: each answer arrives while the next
// request waits, and must not be stored in that request's field.
void Test_hostile_unit::late_replies_are_not_taken_for_the_next_request()
{
    QFETCH(bool, tcp);
    QFETCH(int, delay_ms);
    QFETCH(QString, name);
    QFETCH(QString, head);
    QFETCH(int, unanswered);
    Unit_link link(tcp);
    link.reply_timeout = 600;
    QVERIFY(link.start_greeted());
    link.unit.answer("korvex:name:?", Scripted_peer::Answer {{delay_ms, "Bench 1\r"}});
    link.unit.answer("dcct:sn:?", Scripted_peer::Answer {{delay_ms, "Head A\r"}});
    link.thread->enqueue_command(Command_id::query_korvex_name);
    link.thread->enqueue_command(Command_id::query_dcct_des);
    QVERIFY(link.wait_for_idle());
    const Dcct_data d = link.thread->snapshot();
    QCOMPARE(d.korvex_name, name);
    QCOMPARE(d.dcct_des, head);
    QCOMPARE(link.thread->unanswered_exchanges.load(), unanswered);
}

// A reply of two lines is no reply (class 0) but it ended: nothing more is owed, and the next
// request goes out without waiting for one. Neither line is stored as the answer.
void Test_hostile_unit::two_line_reply_owes_nothing()
{
    Unit_link link;
    link.reply_timeout = 500;
    QVERIFY(link.start_greeted());
    link.unit.answer("korvex:name:?", "A\rB\r");
    QElapsedTimer performing;
    performing.start();
    link.thread->enqueue_command(Command_id::query_korvex_name);
    link.thread->enqueue_command(Command_id::query_dcct_des);
    QVERIFY(link.wait_for_idle());
    QVERIFY(performing.elapsed() < 2 * link.reply_timeout);
    QCOMPARE(link.thread->snapshot().korvex_name, QString());
    QCOMPARE(link.thread->snapshot().dcct_des, QString("Head A"));
}

// The queue empties when the command is taken, long before it is performed: "all performed"
// is the state that covers both.
void Test_hostile_unit::all_performed_covers_the_command_in_flight()
{
    Unit_link link;
    link.reply_timeout = 1000;
    QVERIFY(link.start_greeted());
    link.unit.answer("korvex:name:?", Scripted_peer::Answer {{150, "Bench 2\r"}});
    link.thread->enqueue_command(Command_id::query_korvex_name);
    bool saw_in_flight = false;
    QElapsedTimer waited;
    waited.start();
    while (!link.thread->all_performed() && waited.elapsed() < wait_ms) {
        saw_in_flight = saw_in_flight || link.thread->queue_length() == 0;
        QThread::msleep(1);
    }
    QVERIFY(saw_in_flight);
    QVERIFY(link.thread->all_performed());
    QCOMPARE(link.thread->snapshot().korvex_name, QString("Bench 2"));
}

void Test_hostile_unit::sd_listing_bounds_data()
{
    QTest::addColumn<bool>("tcp");
    QTest::addColumn<Scripted_peer::Answer>("listing");
    QTest::addColumn<QByteArray>("size_answer");
    QTest::addColumn<int>("name_limit");
    QTest::addColumn<int>("names_kept");
    QTest::addColumn<int>("size_queries");
    QTest::addColumn<bool>("cut");
    QTest::addColumn<bool>("complete");
    for (const bool tcp : {true, false}) {
        QTestData *row = nullptr;
        add_row("names capped", tcp, row);
        *row << Scripted_peer::answer(names(30) + "ACK\r") << QByteArray("10\r") << 10 << 10 << 10
             << true << true;
        add_row("a name at a time, past the time limit", tcp, row);
        *row << drip("X.TXT\r\n", 40, 100) << QByteArray("10\r") << 100 << 0 << 0 << false << false;
        add_row("size queries given up after three unanswered", tcp, row);
        *row << Scripted_peer::answer(names(8) + "ACK\r") << QByteArray() << 100 << 8 << 3 << false
             << false;
    }
}

void Test_hostile_unit::sd_listing_bounds()
{
    QFETCH(bool, tcp);
    QFETCH(Scripted_peer::Answer, listing);
    QFETCH(QByteArray, size_answer);
    QFETCH(int, name_limit);
    QFETCH(int, names_kept);
    QFETCH(int, size_queries);
    QFETCH(bool, cut);
    QFETCH(bool, complete);
    Unit_link link(tcp);
    link.reply_timeout = 200;
    link.transfer_limits.name_limit = name_limit;
    link.transfer_limits.listing_ms = 1000;
    QVERIFY(link.start_greeted());
    link.unit.answer("SD:LS", listing);
    link.unit.otherwise(size_answer);
    const int first = link.peer.request_count();
    QElapsedTimer listing_time;
    listing_time.start();
    link.thread->enqueue_command(Command_id::list_sd_files);
    QVERIFY(link.wait_for_idle());
    QVERIFY(listing_time.elapsed() < 3000);
    const Dcct_data d = link.thread->snapshot();
    QCOMPARE(d.sd_files.size(), names_kept);
    QCOMPARE(d.sd_file_sizes.size(), names_kept);
    QCOMPARE(d.sd_listing_cut, cut);
    QCOMPARE(d.sd_listing_complete, complete);
    int asked = 0;
    for (const QByteArray &request : link.requests_since(first))
        asked += request.startsWith("SD:SIZE:");
    QCOMPARE(asked, size_queries);
}

void Test_hostile_unit::sd_read_outcomes_data()
{
    QTest::addColumn<bool>("tcp");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<Scripted_peer::Answer>("read");
    QTest::addColumn<QByteArray>("size_answer");
    QTest::addColumn<bool>("listed");
    QTest::addColumn<bool>("complete");
    const QByteArray with_ack_line = "12.03 1.5\r\nACK\r\nlast\r\n";
    const QByteArray with_nul("a\0b\r\n", 5);
    for (const bool tcp : {true, false}) {
        QTestData *row = nullptr;
        add_row("ACK line at a chunk boundary, size from the listing", tcp, row);
        *row << with_ack_line
             << Scripted_peer::Answer {{0, with_ack_line.left(16)}, {50, "last\r\nACK\r"}}
             << QByteArray::number(with_ack_line.size()) + "\r" << true << true;
        add_row("ACK line at a chunk boundary, size asked", tcp, row);
        *row << with_ack_line
             << Scripted_peer::Answer {{0, with_ack_line.left(16)}, {50, "last\r\nACK\r"}}
             << QByteArray::number(with_ack_line.size()) + "\r" << false << true;
        add_row("nul bytes kept", tcp, row);
        *row << with_nul << Scripted_peer::answer(with_nul + "ACK\r") << QByteArray("5\r") << false
             << true;
        add_row("short of the reported size", tcp, row);
        *row << QByteArray() << Scripted_peer::answer("only part\r\nACK\r") << QByteArray("500\r")
             << false << false;
        add_row("size refused: the ACK ends it", tcp, row);
        *row << with_nul << Scripted_peer::answer(with_nul + "ACK\r") << QByteArray("NAK\r")
             << false << true;
        add_row("a byte at a time, past the time limit", tcp, row);
        *row << QByteArray() << drip("x", 40, 100) << QByteArray("40\r") << false << false;
    }
}

void Test_hostile_unit::sd_read_outcomes()
{
    QFETCH(bool, tcp);
    QFETCH(QByteArray, content);
    QFETCH(Scripted_peer::Answer, read);
    QFETCH(QByteArray, size_answer);
    QFETCH(bool, listed);
    QFETCH(bool, complete);
    Unit_link link(tcp);
    link.reply_timeout = 300;
    link.transfer_limits.floor_ms = 800;
    link.transfer_limits.ceiling_ms = 1000;
    QVERIFY(link.start_greeted());
    link.unit.answer("SD:LS", "A.TXT\r\nACK\r");
    link.unit.answer("SD:SIZE:A.TXT", size_answer);
    link.unit.answer("SD:READ:A.TXT", read);
    if (listed) {
        link.thread->enqueue_command(Command_id::list_sd_files);
        QVERIFY(link.wait_for_idle());
    }
    const int first = link.peer.request_count();
    link.thread->enqueue_command(Command_id::read_sd_file, QStringLiteral("A.TXT"));
    QTRY_COMPARE_WITH_TIMEOUT(link.recorder->files.size(), 1, wait_ms);
    const Dcct_data d = link.recorder->files.first();
    QCOMPARE(d.sd_read_complete, complete);
    QCOMPARE(d.sd_file_lines.join(QString()).toLatin1(), content);
    const QByteArrayList expected_requests = listed
        ? QByteArrayList {"SD:READ:A.TXT"}
        : QByteArrayList {"SD:SIZE:A.TXT", "SD:READ:A.TXT"};
    QCOMPARE(link.requests_since(first), expected_requests);
}

// The owner's quit ends a transfer the unit would keep alive for minutes.
void Test_hostile_unit::quit_ends_a_long_transfer()
{
    Unit_link link;
    link.reply_timeout = 500;
    QVERIFY(link.start_greeted());
    link.unit.answer("SD:LS", drip("X.TXT\r\n", 600, 100));
    link.thread->enqueue_command(Command_id::list_sd_files);
    QTRY_VERIFY_WITH_TIMEOUT(link.peer.requests().contains("SD:LS"), wait_ms);
    QTest::qWait(300);
    QElapsedTimer quitting;
    quitting.start();
    link.thread->quit();
    QVERIFY(link.thread->wait(link.reply_timeout + 1000));
    QVERIFY(quitting.elapsed() <= link.reply_timeout + 500);
}

void Test_hostile_unit::file_names_go_back_as_listed_data()
{
    QTest::addColumn<bool>("tcp");
    // clang-format off
    QTest::newRow("tcp") << true;
    QTest::newRow("pty") << false;
    // clang-format on
}

// A name with bytes above 0x7F is sent back as the very bytes the unit listed, not re-encoded.
void Test_hostile_unit::file_names_go_back_as_listed()
{
    QFETCH(bool, tcp);
    Unit_link link(tcp);
    QVERIFY(link.start_greeted());
    const QByteArray name = "caf\xe9 \xb5s.txt";
    link.unit.answer("SD:LS", name + "\r\nACK\r");
    link.unit.answer("SD:SIZE:" + name, "5\r");
    link.unit.answer("SD:READ:" + name, "abc\r\nACK\r");
    const int first = link.peer.request_count();
    link.thread->enqueue_command(Command_id::list_sd_files);
    QVERIFY(link.wait_for_idle());
    const QString listed = link.thread->snapshot().sd_files.value(0);
    link.thread->enqueue_command(Command_id::read_sd_file, listed);
    link.thread->enqueue_command(Command_id::remove_sd_file, listed);
    QVERIFY(link.wait_for_requests(first + 4));
    QCOMPARE(link.requests_since(first),
        (QByteArrayList {"SD:LS", "SD:SIZE:" + name, "SD:READ:" + name, "SD:RM:" + name}));
    QTRY_COMPARE_WITH_TIMEOUT(link.recorder->files.size(), 1, Event_wait::ms);
    QVERIFY(link.recorder->files.first().sd_read_complete);
}

void Test_hostile_unit::unusable_frequency_counts_samples_data()
{
    QTest::addColumn<QByteArray>("frequency");
    QTest::addColumn<double>("rate");
    QTest::newRow("10 Hz") << QByteArray("10\r") << 10.0;
    for (const char *unusable : {"0", "abc", "", "10,5", "-1", "nan", "inf", "1e300x"})
        QTest::newRow(qPrintable(QString("\"%1\"").arg(unusable)))
            << QByteArray(unusable) + "\r" << 1.0;
}

// No time is infinite, negative or not a number, and every sample keeps its place; values
// that are not finite read as 0.
void Test_hostile_unit::unusable_frequency_counts_samples()
{
    QFETCH(QByteArray, frequency);
    QFETCH(double, rate);
    Unit_link link;
    link.unit.answer("freq:?", frequency);
    QVERIFY(link.start_greeted());
    link.thread->enqueue_command(Command_id::query_frequency);
    link.thread->enqueue_command(Command_id::set_print, QStringLiteral("ON"));
    link.thread->enqueue_command(Command_id::set_acquisition, QStringLiteral("ON"));
    QTRY_COMPARE_WITH_TIMEOUT(link.recorder->starts.size(), 1, wait_ms);
    link.peer.send("1 00 1.5\r2 00 nan\r3 00 inf\r4 00 1e999\r5 00 5.5\r");
    QTRY_COMPARE_WITH_TIMEOUT(link.recorder->published_samples().size(), 5, wait_ms);
    const QList<QPair<double, double>> expected
        = {{0.0, 1.5}, {2 / rate, 0.0}, {3 / rate, 0.0}, {4 / rate, 0.0}, {5 / rate, 5.5}};
    QCOMPARE(link.recorder->published_samples(), expected);
}

void Test_hostile_unit::file_sizes_are_validated_data()
{
    QTest::addColumn<int>("reply_class");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<double>("size");
    // clang-format off
    QTest::newRow("bytes") << int(Reply_class::data) << "1024" << 1024.0;
    QTest::newRow("zero") << int(Reply_class::data) << "0" << 0.0;
    QTest::newRow("largest exact") << int(Reply_class::data) << "9007199254740992" << 9007199254740992.0;
    // clang-format on
    for (const char *bad : {"inf", "1e300", "nan", "-1", "12.5", "abc", "", "1e16x"})
        QTest::newRow(bad) << int(Reply_class::data) << bad << -1.0;
    // clang-format off
    QTest::newRow("no reply") << int(Reply_class::none) << "" << -1.0;
    QTest::newRow("refused") << int(Reply_class::nak) << "NAK\r" << -1.0;
    // clang-format on
}

void Test_hostile_unit::file_sizes_are_validated()
{
    QFETCH(int, reply_class);
    QFETCH(QString, reply);
    QFETCH(double, size);
    QCOMPARE(parse_file_size(reply_class, reply), size);
}

void Test_hostile_unit::unit_texts_are_capped_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("prefix"); // of the reply, not part of the text
    QTest::addColumn<QString>("field");
    // clang-format off
    QTest::newRow("name") << 73 << QByteArray("korvex:name:?") << QByteArray() << "korvex_name";
    QTest::newRow("head description") << 257 << QByteArray("dcct:sn:?") << QByteArray() << "dcct_des";
    QTest::newRow("unit serial") << 133 << QByteArray("korvex:snint:?") << QByteArray() << "korvex_sn";
    QTest::newRow("firmware") << 67 << QByteArray("ver:?") << QByteArray("ver:") << "korvex_f_ver";
    QTest::newRow("head model") << 258 << QByteArray("dcct:model:?") << QByteArray("3 ") << "dcct_model";
    QTest::newRow("mac") << 148 << QByteArray("mac:?") << QByteArray() << "mac";
    // clang-format on
}

// A megabyte of name would be laid out again at every paint of every widget showing it.
void Test_hostile_unit::unit_texts_are_capped()
{
    QFETCH(int, number);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, prefix);
    QFETCH(QString, field);
    Unit_link link(true);
    // Not the subject: a megabyte assembled on a busy machine may take longer than a reply.
    link.reply_timeout = wait_ms;
    QVERIFY(link.start_greeted());
    const QByteArray text = QByteArray(1024 * 1024, 'N');
    link.unit.answer(request, prefix + text + "\r");
    link.thread->enqueue_command(Command_id(number));
    QVERIFY(link.wait_for_idle());
    const Dcct_data data = link.thread->snapshot();
    const QMap<QString, QString> fields = {{"korvex_name", data.korvex_name},
        {"dcct_des", data.dcct_des}, {"korvex_sn", data.korvex_sn},
        {"korvex_f_ver", data.korvex_f_ver}, {"dcct_model", data.dcct_model}, {"mac", data.mac}};
    const QString stored = fields.value(field);
    QVERIFY2(stored.size() <= 256, qPrintable(QString::number(stored.size())));
    // Cut, and said so.
    QVERIFY(stored.endsWith("..."));
    QVERIFY(stored.size() > 200);

    // A short text stays as it is.
    link.unit.answer(request, prefix + "Bench 7\r");
    link.thread->enqueue_command(Command_id(number));
    QVERIFY(link.wait_for_idle());
    const Dcct_data again = link.thread->snapshot();
    const QMap<QString, QString> short_fields = {{"korvex_name", again.korvex_name},
        {"dcct_des", again.dcct_des}, {"korvex_sn", again.korvex_sn},
        {"korvex_f_ver", again.korvex_f_ver}, {"dcct_model", again.dcct_model}, {"mac", again.mac}};
    QCOMPARE(short_fields.value(field), QString(field == "dcct_model" ? "3 Bench 7" : "Bench 7"));
}

void Test_hostile_unit::sd_names_are_capped()
{
    Unit_link link(true);
    QVERIFY(link.start_greeted());
    const QByteArray long_name = QByteArray(100000, 'L') + ".TXT";
    link.unit.answer("SD:LS", "A.TXT\r\n" + long_name + "\r\nACK\r");
    link.unit.otherwise("12\r");
    link.thread->enqueue_command(Command_id::list_sd_files);
    QVERIFY(link.wait_for_idle());
    const Dcct_data data = link.thread->snapshot();
    QCOMPARE(data.sd_files.size(), 2);
    QCOMPARE(data.sd_files.at(0), QString("A.TXT"));
    QVERIFY(data.sd_files.at(1).size() <= 256);
    QVERIFY(data.sd_files.at(1).endsWith("..."));
}

QTEST_GUILESS_MAIN(Test_hostile_unit)
#include "test_hostile_unit.moc"
