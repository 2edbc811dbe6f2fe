// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/command.h"
#include "link/serial_link_transport.h"
#include "link/tcp_link_transport.h"
#include "tests/link/filed_lines.h"
#include "tests/link/scripted_peer.h"

#include <QtTest>

#include <memory>

namespace {

// Drives Command over real transports against a scripted peer and checks what it returns, what it
// files and what the peer received. A Link joins the three: it starts the peer, opens a TCP or
// serial transport to it and builds the Command on top. Tests then make the peer answer in timed
// pieces or send bytes unasked, and call send, send_amid_stream, read_stream or send_listing. Most
// care goes to bytes around the reply: stale input, sample lines in flight and lines cut between
// reads. Bytes meant to be waiting must have arrived before the call under test.
const QHostAddress peer_address(QStringLiteral("127.0.11.1"));
// Ten times the gap of 30 that pieces() puts between parts, so an answer in parts gets through
// while the cases without a full reply still end soon.
constexpr int short_timeout = 300;

// A Command on a real transport to a scripted peer: a loopback TCP connection or a
// pseudo-terminal opened as a serial port.
class Link
{
public:
    // Builds peer, transport and command in that order, since each needs the one before. On a
    // false return command may still be null, so tests check the result before they go on.
    bool open(bool tcp, Scripted_peer::Script script)
    {
        peer = std::make_unique<Scripted_peer>(std::move(script));
        if (tcp) {
            // The peer must listen first: the port it returns is what the transport connects to.
            const quint16 port = peer->listen_tcp(peer_address);
            transport = std::make_unique<Tcp_link_transport>(
                peer_address.toString(), QString::number(port));
            if (!transport->open())
                return false;
            // A client can see its connection open before the peer has accepted it. Without this
            // wait, a test that sends bytes unasked could do so before the peer has a client.
            if (!QTest::qWaitFor([this] { return peer->has_client(); }, 3000))
                return false;
        } else {
            transport = std::make_unique<Serial_link_transport>(peer->open_pty());
            if (!transport->open())
                return false;
        }
        // The command keeps using this Link's transport and timeout through pointers, so a Link
        // must stay where it was opened.
        command = std::make_unique<Command>(transport.get(), &timeout);
        return true;
    }

    QIODevice *device() const { return transport->device(); }

    // Lets bytes the peer sent unasked reach the client's side before the test goes on.
    bool wait_for_bytes(qint64 count)
    {
        // Counts everything unread, not just what is new. The result is exact only if the device
        // was drained before the peer sent.
        return QTest::qWaitFor([&] { return device()->bytesAvailable() >= count; }, 3000);
    }

    // Members are destroyed in reverse order: command goes first, then the transport it points to,
    // then the peer, and timeout outlives them.
    int timeout = short_timeout;
    std::unique_ptr<Scripted_peer> peer;
    std::unique_ptr<Link_transport> transport;
    std::unique_ptr<Command> command;
};

// Turns a list of parts into a timed answer: the first part has delay 0, each later one 30. So 12
// and 3\r become {0, 12} and {30, 3\r}, and an empty list gives an empty answer.
Scripted_peer::Answer pieces(const QByteArrayList &parts)
{
    Scripted_peer::Answer answer;
    for (const QByteArray &part : parts)
        answer.append({answer.isEmpty() ? 0 : 30, part});
    return answer;
}

// Adds a case twice, as "name tcp" and "name pty". It fills the first column itself, so tables
// using it must declare the bool tcp first, and the callback supplies the remaining columns in
// order.
void add_transport_rows(const char *name, const std::function<void(QTestData &)> &row)
{
    for (const bool tcp : {true, false}) {
        QTestData &data = QTest::newRow(qPrintable(QString::fromLatin1(name)
                              + (tcp ? QStringLiteral(" tcp") : QStringLiteral(" pty"))))
            << tcp;
        row(data);
    }
}

} // namespace

class Test_command : public QObject
{
    Q_OBJECT

private slots:
    void send_classifies_replies_data();
    void send_classifies_replies();
    void query_sets_aside_a_stray_acknowledgement_data();
    void query_sets_aside_a_stray_acknowledgement();
    void send_refuses_multi_line_requests_data();
    void send_refuses_multi_line_requests();
    void send_writes_one_line();
    void amid_stream_files_samples_around_the_reply_data();
    void amid_stream_files_samples_around_the_reply();
    void amid_stream_without_reply_times_out();
    void amid_stream_keeps_the_reply_in_a_burst_data();
    void amid_stream_keeps_the_reply_in_a_burst();
    void read_stream_keeps_split_lines_data();
    void read_stream_keeps_split_lines();
    void read_stream_files_optional_channels();
    void read_stream_drops_overlong_garbage();
    void send_listing_data();
    void send_listing();
    void send_listing_stops_at_the_size_limit();
};

void Test_command::send_classifies_replies_data()
{
    QTest::addColumn<bool>("tcp");
    QTest::addColumn<QByteArray>("stale");
    QTest::addColumn<QByteArrayList>("answer");
    QTest::addColumn<int>("reply_class");
    QTest::addColumn<QString>("reply");

    const auto add = [](const char *name, const QByteArray &stale, const QByteArrayList &answer,
                         int reply_class, const QString &reply) {
        add_transport_rows(
            name, [&](QTestData &row) { row << stale << answer << reply_class << reply; });
    };
    add("ack", {}, {"ACK\r"}, Reply_class::ack, "ACK\r");
    add("nak", {}, {"NAK\r"}, Reply_class::nak, "NAK\r");
    add("data", {}, {"OK\r"}, Reply_class::data, "OK");
    add("ack wins over nak", {}, {"NAK ACK\r"}, Reply_class::ack, "NAK ACK\r");
    add("trailing blank and line feed", {}, {"12.5 \r\n"}, Reply_class::data, "12.5 ");
    add("pieces joined", {}, {"12", "3\r"}, Reply_class::data, "123");
    add("three pieces", {}, {"HX-6", "00 S2", "4017\r"}, Reply_class::data, "HX-600 S24017");
    add("two lines never complete", {}, {"A\rB\r"}, Reply_class::none, "A\rB\r");
    // Kept, so that the line end after it still ends the reply and the NUL can be shown.
    add("nul kept with the bytes after it", {}, {QByteArray("4\0junk", 6), "2\r"},
        Reply_class::data, QString::fromLatin1("4\0junk2", 7));
    add("no answer", {}, {}, Reply_class::none, "");
    add("unterminated answer", {}, {"12"}, Reply_class::none, "12");
    add("stale line discarded", "OLD\r", {"NEW\r"}, Reply_class::data, "NEW");
    add("stale partial line discarded", "1 00 2.5\r2 00", {"ACK\r"}, Reply_class::ack, "ACK\r");
}

void Test_command::send_classifies_replies()
{
    QFETCH(bool, tcp);
    QFETCH(QByteArray, stale);
    QFETCH(QByteArrayList, answer);
    QFETCH(int, reply_class);
    QFETCH(QString, reply);

    Link link;
    QVERIFY(link.open(tcp, [&](const QByteArray &) { return pieces(answer); }));
    if (!stale.isEmpty()) {
        link.peer->send(stale);
        QVERIFY(link.wait_for_bytes(stale.size()));
    }
    QCOMPARE(link.command->send(QStringLiteral("freq:?")), reply_class);
    QCOMPARE(link.command->reply, reply);
    QCOMPARE(link.peer->requests(), QByteArrayList {"freq:?"});
}

void Test_command::query_sets_aside_a_stray_acknowledgement_data()
{
    QTest::addColumn<bool>("tcp");
    QTest::addColumn<QByteArrayList>("answer");
    QTest::addColumn<int>("reply_class");
    QTest::addColumn<QString>("reply");

    const auto add = [](const char *name, const QByteArrayList &answer, int reply_class,
                         const QString &reply) {
        add_transport_rows(name, [&](QTestData &row) { row << answer << reply_class << reply; });
    };
    add("ack after the answer", {"Renamed\rACK\r"}, Reply_class::data, "Renamed");
    add("ack before the answer", {"ACK\rRenamed\r"}, Reply_class::data, "Renamed");
    add("ack read before the answer", {"ACK\r", "Renamed\r"}, Reply_class::data, "Renamed");
    add("crlf acks around the answer", {"ACK\r\nRenamed\r\nACK\r\n"}, Reply_class::data, "Renamed");
    add("refusal beside an ack", {"ACK\rNAK\r"}, Reply_class::nak, "NAK\r");
    add("ack alone still answers", {"ACK\r"}, Reply_class::ack, "ACK\r");
    add("two answers never complete", {"A\rACK\rB\r"}, Reply_class::none, "A\rACK\rB\r");
    add("word holding ack is no stray", {"Renamed\rNACKED\r"}, Reply_class::none,
        "Renamed\rNACKED\r");
}

// A query is answered with data, so a line that is only "ACK" beside its answer is the repeated
// acknowledgement of an earlier setting, however the reads cut the two.
void Test_command::query_sets_aside_a_stray_acknowledgement()
{
    QFETCH(bool, tcp);
    QFETCH(QByteArrayList, answer);
    QFETCH(int, reply_class);
    QFETCH(QString, reply);

    Link link;
    QVERIFY(link.open(tcp, [&](const QByteArray &) { return pieces(answer); }));
    QCOMPARE(link.command->send(QStringLiteral("korvex:name:?"), Command::Request_bytes::as_typed,
                 Expected_reply::data),
        reply_class);
    QCOMPARE(link.command->reply, reply);
}

void Test_command::send_refuses_multi_line_requests_data()
{
    QTest::addColumn<bool>("tcp");
    QTest::addColumn<QString>("request");
    add_transport_rows("carriage return",
        [](QTestData &row) { row << QStringLiteral("SD:READ:a.txt\rSD:RM:a.txt"); });
    add_transport_rows(
        "line feed", [](QTestData &row) { row << QStringLiteral("SD:READ:a.txt\nEINIT"); });
    add_transport_rows("nul", [](QTestData &row) {
        row << QStringLiteral("SD:READ:a.txt") + QChar(0) + QStringLiteral("x");
    });
}

void Test_command::send_refuses_multi_line_requests()
{
    QFETCH(bool, tcp);
    QFETCH(QString, request);

    Link link;
    QVERIFY(link.open(tcp, [](const QByteArray &) { return Scripted_peer::answer("ACK\r"); }));
    QCOMPARE(link.command->send(request), Reply_class::none);
    QCOMPARE(link.command->send_amid_stream(request, false, Command::Reply_line::any),
        Reply_class::none);
    QVERIFY(!link.command->send_listing(request));
    // Whatever reaches the peer from here on is the next request alone.
    QCOMPARE(link.command->send(QStringLiteral("status:?")), Reply_class::ack);
    QCOMPARE(link.peer->requests(), QByteArrayList {"status:?"});
}

void Test_command::send_writes_one_line()
{
    QByteArray wire;
    Link link;
    link.timeout = 3000;
    QVERIFY(link.open(true, [](const QByteArray &) { return Scripted_peer::answer("ACK\r"); }));
    QCOMPARE(link.command->send(QStringLiteral("acq:ON")), Reply_class::ack);
    QCOMPARE(link.command->send(QStringLiteral(" ")), Reply_class::ack);
    QCOMPARE(link.peer->requests(), (QByteArrayList {"acq:ON", " "}));
}

void Test_command::amid_stream_files_samples_around_the_reply_data()
{
    QTest::addColumn<bool>("tcp");
    QTest::addColumn<bool>("stream_running");
    QTest::addColumn<int>("wanted");
    QTest::addColumn<QByteArray>("waiting");
    QTest::addColumn<QByteArrayList>("answer");
    QTest::addColumn<int>("reply_class");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QVector<double>>("counters");
    QTest::addColumn<QByteArray>("left_in_buffer");

    const int ack_line = int(Command::Reply_line::acknowledgement);
    const int any_line = int(Command::Reply_line::any);
    const auto add = [](const char *name, bool running, int wanted, const QByteArray &waiting,
                         const QByteArrayList &answer, int reply_class, const QString &reply,
                         const QVector<double> &counters, const QByteArray &left) {
        add_transport_rows(name, [&](QTestData &row) {
            row << running << wanted << waiting << answer << reply_class << reply << counters
                << left;
        });
    };
    add("stop crossing lines in flight", true, ack_line, "1 00 1.5\r2 00 2.5\r3 00",
        {" 3.5\r4 00 4.5\r", "5 00 5.5\rACK\r"}, Reply_class::ack, "ACK\r", {1, 2, 3, 4, 5}, "");
    add("garbage before the acknowledgement", true, ack_line, "1 00 1.5\r",
        {"2 00 2.5\rjunk text\r", "3 00 3.5\rNAK\r"}, Reply_class::nak, "NAK\r", {1, 2, 3}, "");
    add("lines after the reply stay", true, ack_line, "", {"ACK\r7 00 7.5\r8 0"}, Reply_class::ack,
        "ACK\r", {}, "7 00 7.5\r8 0");
    add("crlf endings", true, ack_line, "1 00 1.5\r\n", {"2 00 2.5\r\nACK\r\n"}, Reply_class::ack,
        "ACK\r", {1, 2}, "\n");
    add("not streaming: waiting bytes are stale", false, ack_line, "1 00 1.5\rACK\r", {"ACK\r"},
        Reply_class::ack, "ACK\r", {}, "");
    add("any line answers the greeting", false, any_line, "", {"5 00 1.5\r", "KORVEX-1\r"},
        Reply_class::data, "KORVEX-1", {5}, "");
}

void Test_command::amid_stream_files_samples_around_the_reply()
{
    QFETCH(bool, tcp);
    QFETCH(bool, stream_running);
    QFETCH(int, wanted);
    QFETCH(QByteArray, waiting);
    QFETCH(QByteArrayList, answer);
    QFETCH(int, reply_class);
    QFETCH(QString, reply);
    QFETCH(QVector<double>, counters);
    QFETCH(QByteArray, left_in_buffer);

    Link link;
    QVERIFY(link.open(tcp, [&](const QByteArray &) { return pieces(answer); }));
    if (!waiting.isEmpty()) {
        link.peer->send(waiting);
        QVERIFY(link.wait_for_bytes(waiting.size()));
    }
    QCOMPARE(link.command->send_amid_stream(
                 QStringLiteral("acq:OFF"), stream_running, Command::Reply_line(wanted)),
        reply_class);
    QCOMPARE(link.command->reply, reply);
    QCOMPARE(filed_counters(*link.command), counters);
    QCOMPARE(link.command->stream().current.size(), counters.size());
    QCOMPARE(link.peer->requests(), QByteArrayList {"acq:OFF"});
    QVERIFY(QTest::qWaitFor(
        [&] {
            return link.device()->bytesAvailable()
                >= qint64(left_in_buffer.size()) - link.command->stream_splitter.pending_size();
        },
        3000));
    QCOMPARE(link.command->stream_splitter.pending() + link.device()->readAll(), left_in_buffer);
}

void Test_command::amid_stream_without_reply_times_out()
{
    Link link;
    QVERIFY(link.open(true, [](const QByteArray &) {
        return pieces({"1 00 1.5\r", "2 00 2.5\r"});
    }));
    QCOMPARE(link.command->send_amid_stream(
                 QStringLiteral("acq:OFF"), true, Command::Reply_line::acknowledgement),
        Reply_class::none);
    QCOMPARE(link.command->reply, QString());
    QCOMPARE(filed_counters(*link.command), (QVector<double> {1, 2}));
}

void Test_command::amid_stream_keeps_the_reply_in_a_burst_data()
{
    QTest::addColumn<bool>("tcp");
    add_transport_rows("20 000 lines, ACK, 40 000 lines in one write", [](QTestData &) {});
}

// A reader that stalls at a high rate finds far more than one read piece of stream around the
// acknowledgement; the acknowledgement must survive the splitting of the pieces before it.
void Test_command::amid_stream_keeps_the_reply_in_a_burst()
{
    QFETCH(bool, tcp);
    const auto lines = [](int first, int last) {
        QByteArray bytes;
        for (int n = first; n <= last; ++n)
            bytes += QByteArray::number(n) + " 00 " + QByteArray::number(n) + ".5\r";
        return bytes;
    };
    const QByteArray burst = lines(1, 20000) + "ACK\r" + lines(20001, 60000);
    Link link;
    link.timeout = 2000;
    QVERIFY(link.open(tcp, [&](const QByteArray &) { return Scripted_peer::answer(burst); }));
    QCOMPARE(link.command->send_amid_stream(
                 QStringLiteral("acq:OFF"), true, Command::Reply_line::acknowledgement),
        Reply_class::ack);
    QCOMPARE(link.command->stream_lines(), 20000);
    QCOMPARE(filed_counters(*link.command).last(), 20000.0);
    // The lines behind the acknowledgement are still there to read.
    QVERIFY(QTest::qWaitFor(
        [&] { return link.command->read_stream() && link.command->stream_lines() >= 60000; },
        10000));
    QCOMPARE(link.command->stream_lines(), 60000);
    QCOMPARE(filed_counters(*link.command).last(), 60000.0);
}

void Test_command::read_stream_keeps_split_lines_data()
{
    QTest::addColumn<bool>("tcp");
    QTest::addColumn<QByteArrayList>("reads");
    QTest::addColumn<QVector<double>>("counters");
    QTest::addColumn<QVector<double>>("currents");
    QTest::addColumn<quint32>("status");

    const auto add
        = [](const char *name, const QByteArrayList &reads, const QVector<double> &counters,
              const QVector<double> &currents, quint32 status) {
              add_transport_rows(
                  name, [&](QTestData &row) { row << reads << counters << currents << status; });
          };
    add("one line", {"7 00 1.5\r"}, {7}, {1.5}, 0);
    add("line split across reads", {"1 00 1.5\r2 4", "0 2.5\r"}, {1, 2}, {1.5, 2.5}, 0x40);
    add("split inside the counter", {"1", "2 C0 -3e-3\r"}, {12}, {-0.003}, 0xC0);
    add("nul bytes removed, nothing after them lost",
        {QByteArray("1 00 1.5\r\0\0002 00 2.5\r", 20), QByteArray("3 01 3\0.5\r", 10)}, {1, 2, 3},
        {1.5, 2.5, 3.5}, 1);
    add("garbage lines skipped", {"1 00 1.5\rgarbage!\r\r2 00 2.5\rACK\r"}, {1, 2}, {1.5, 2.5}, 0);
    add("crlf endings", {"1 00 1.5\r\n2 00 2", ".5\r\n"}, {1, 2}, {1.5, 2.5}, 0);
    add("unterminated rest waits", {"1 00 1.5\r2 00 2.5"}, {1}, {1.5}, 0);
}

void Test_command::read_stream_keeps_split_lines()
{
    QFETCH(bool, tcp);
    QFETCH(QByteArrayList, reads);
    QFETCH(QVector<double>, counters);
    QFETCH(QVector<double>, currents);
    QFETCH(quint32, status);

    Link link;
    QVERIFY(link.open(tcp, {}));
    QVector<double> taken_counters;
    QVector<double> filed_currents;
    for (const QByteArray &read : reads) {
        link.peer->send(read);
        QVERIFY(link.wait_for_bytes(read.size()));
        if (link.command->read_stream()) {
            taken_counters += filed_counters(*link.command);
            filed_currents += link.command->stream().current;
            link.command->clear_stream();
        }
    }
    QCOMPARE(taken_counters, counters);
    QCOMPARE(filed_currents, currents);
    QCOMPARE(link.command->stream_status(), status);
}

void Test_command::read_stream_files_optional_channels()
{
    Link link;
    QVERIFY(link.open(true, {}));
    link.command->stream_layout = 7;
    const QByteArray lines = "1 00 1.5 30.1 22.5 25.2\r2 00 2.5 30.2\r3 00 3.5 x 1e1 2\r";
    link.peer->send(lines);
    QVERIFY(link.wait_for_bytes(lines.size()));
    QVERIFY(link.command->read_stream());
    QCOMPARE(link.command->stream().head_temp, (QVector<double> {30.1, 30.2, 0}));
    QCOMPARE(link.command->stream().ext_temp, (QVector<double> {22.5, 0, 10}));
    QCOMPARE(link.command->stream().adc_temp, (QVector<double> {25.2, 0, 2}));

    link.command->clear_stream();
    link.command->stream_layout = 5;
    link.peer->send("3 40 2.0 30.1 25.2\r");
    QVERIFY(link.wait_for_bytes(1));
    QVERIFY(link.command->read_stream());
    QCOMPARE(link.command->stream().head_temp, QVector<double> {30.1});
    QCOMPARE(link.command->stream().adc_temp, QVector<double> {25.2});
    QVERIFY(link.command->stream().ext_temp.isEmpty());
}

void Test_command::read_stream_drops_overlong_garbage()
{
    Link link;
    QVERIFY(link.open(true, {}));
    const QByteArray overlong(Command::stream_line_limit + 10, 'x');
    link.peer->send(overlong);
    QVERIFY(link.wait_for_bytes(overlong.size()));
    QVERIFY(!link.command->read_stream());
    QCOMPARE(link.command->stream_splitter.pending_size(), 0);
    link.peer->send("\r9 00 9.5\r");
    QVERIFY(link.wait_for_bytes(1));
    QVERIFY(link.command->read_stream());
    QCOMPARE(filed_counters(*link.command), QVector<double> {9});
}

void Test_command::send_listing_data()
{
    QTest::addColumn<bool>("tcp");
    QTest::addColumn<QByteArrayList>("answer");
    QTest::addColumn<bool>("ended");
    QTest::addColumn<QByteArray>("content");

    const auto add = [](const char *name, const QByteArrayList &answer, bool ended,
                         const QByteArray &content) {
        add_transport_rows(name, [&](QTestData &row) { row << answer << ended << content; });
    };
    add("ack in a chunk of its own", {"A.TXT\n", "B.TXT\n", "ACK\r"}, true, "A.TXT\nB.TXT\n");
    add("data and ack in one chunk", {"line 1\r\n", "line 2\r\nACK\r"}, true,
        "line 1\r\nline 2\r\n");
    add("ack split across chunks", {"x\n", "A", "CK\r"}, true, "x\n");
    add("crlf after ack", {"x\r\nACK\r\n"}, true, "x\r\n");
    add("ack inside lines does not end it",
        {"BACKUP-ACKNOWLEDGED 1\r\n", "ACK-LOG\r\nNACK\r\n", "end\r\nACK\r"}, true,
        "BACKUP-ACKNOWLEDGED 1\r\nACK-LOG\r\nNACK\r\nend\r\n");
    // A file's bytes are its bytes: a NUL is kept like any other.
    add("nul bytes kept", {QByteArray("a\0b\n", 4), "ACK\r"}, true, QByteArray("a\0b\n", 4));
    add("only ack", {"ACK\r"}, true, "");
    add("nak is no end", {"NAK\r"}, false, "");
    add("silence is no end", {"x\n"}, false, "");
}

void Test_command::send_listing()
{
    QFETCH(bool, tcp);
    QFETCH(QByteArrayList, answer);
    QFETCH(bool, ended);
    QFETCH(QByteArray, content);

    Link link;
    QVERIFY(link.open(tcp, [&](const QByteArray &) { return pieces(answer); }));
    link.peer->send("stale\r");
    QVERIFY(link.wait_for_bytes(6));
    QCOMPARE(link.command->send_listing(QStringLiteral("SD:READ:A.TXT")), ended);
    QCOMPARE(link.command->chunks.join(QString()).toLatin1(), content);
    QCOMPARE(link.peer->requests(), QByteArrayList {"SD:READ:A.TXT"});
}

void Test_command::send_listing_stops_at_the_size_limit()
{
    Link link;
    QVERIFY(link.open(true, [](const QByteArray &) {
        return pieces({QByteArray(3000, 'x'), QByteArray(3000, 'y'), "ACK\r"});
    }));
    link.command->listing_size_limit = 4000;
    QVERIFY(!link.command->send_listing(QStringLiteral("SD:READ:BIG.TXT")));
    QVERIFY(link.command->chunks.isEmpty());
}

QTEST_GUILESS_MAIN(Test_command)
#include "test_command.moc"
