// SPDX-License-Identifier: GPL-3.0-or-later
// The command channel on a scripted wire: replies and sample lines that arrive in exactly the
// pieces given, and a peer that goes away in the middle of a line.
#include "link/command.h"
#include "tests/link/filed_lines.h"
#include "tests/link/scripted_transport.h"

#include <QtTest>

#include <cstring>
#include <limits>

namespace {

// Runs Command on an in-memory wire that hands over exactly the pieces listed, so cuts at a chosen
// byte and a peer that disappears can be tested without depending on timing. A Channel binds the
// scripted answer, the transport and the command together; a test sends one request and compares
// class, reply, samples and leftover bytes. The wire also records requests and counts waits made
// after it closed. This marker in an answer makes the peer go away at that point.
const QByteArray gone = Scripted_wire::goes_away();

struct Channel
{
    // The list is copied into the script, which therefore does not depend on the caller's
    // variable.
    explicit Channel(const QByteArrayList &answer)
        : transport([answer](const QByteArray &) { return answer; }), command(&transport, &timeout)
    {
        transport.open();
    }

    // Declared before command, which is built with pointers to both timeout and transport; members
    // are initialised in this order.
    int timeout = 3000;
    Scripted_transport transport;
    Command command;
};

} // namespace

class Test_command_wire : public QObject
{
    Q_OBJECT

private slots:
    void send_takes_the_reply_in_any_pieces_data();
    void send_takes_the_reply_in_any_pieces();
    void amid_stream_keeps_every_whole_sample_data();
    void amid_stream_keeps_every_whole_sample();
    void stream_lines_cut_at_any_byte_file_alike();
};

void Test_command_wire::send_takes_the_reply_in_any_pieces_data()
{
    QTest::addColumn<QByteArrayList>("answer");
    QTest::addColumn<int>("reply_class");
    QTest::addColumn<QString>("reply");

    const auto add
        = [](const char *name, const QByteArrayList &answer, int reply_class, const char *reply) {
              QTest::newRow(name) << answer << reply_class << QString::fromLatin1(reply);
          };
    add("one byte per read", {"A", "C", "K", "\r"}, Reply_class::ack, "ACK\r");
    add("line end alone", {"12.5", "\r"}, Reply_class::data, "12.5");
    add("six reads", {"1", "2", "3", "4", "5", "\r"}, Reply_class::data, "12345");
    add("seven reads are too many", {"1", "2", "3", "4", "5", "6", "\r"}, Reply_class::none,
        "123456");
    add("peer goes away mid-line", {"AC", gone}, Reply_class::none, "AC");
}

void Test_command_wire::send_takes_the_reply_in_any_pieces()
{
    QFETCH(QByteArrayList, answer);
    QFETCH(int, reply_class);
    QFETCH(QString, reply);

    Channel channel(answer);
    QCOMPARE(channel.command.send(QStringLiteral("freq:?")), reply_class);
    QCOMPARE(channel.command.reply, reply);
    if (answer.contains(gone)) {
        // Nothing more is asked of a wire that has gone, and no wait is made on it.
        QCOMPARE(channel.command.send(QStringLiteral("freq:?")), int(Reply_class::none));
        QCOMPARE(channel.transport.wire.requests, QByteArrayList {"freq:?"});
        QCOMPARE(channel.transport.wire.waits_when_closed, 0);
    }
}

void Test_command_wire::amid_stream_keeps_every_whole_sample_data()
{
    QTest::addColumn<QByteArrayList>("answer");
    QTest::addColumn<int>("reply_class");
    QTest::addColumn<QVector<double>>("counters");
    QTest::addColumn<QByteArray>("left_unsplit");

    const auto add = [](const char *name, const QByteArrayList &answer, int reply_class,
                         const QVector<double> &counters, const QByteArray &left_unsplit) {
        QTest::newRow(name) << answer << reply_class << counters << left_unsplit;
    };
    add("cut inside numbers and the reply", {"1 00 1.", "5\r2 00 2.5\rAC", "K\r3 0"},
        Reply_class::ack, {1, 2}, "3 0");
    add("line ends alone", {"1 00 1.5", "\r", "ACK", "\r"}, Reply_class::ack, {1}, {});
    add("peer goes away mid-sample", {"1 00 1.5\r2 00 2", gone}, Reply_class::none, {1}, "2 00 2");
    add("peer goes away mid-reply", {"1 00 1.5\rAC", gone}, Reply_class::none, {1}, "AC");
}

void Test_command_wire::amid_stream_keeps_every_whole_sample()
{
    QFETCH(QByteArrayList, answer);
    QFETCH(int, reply_class);
    QFETCH(QVector<double>, counters);
    QFETCH(QByteArray, left_unsplit);

    Channel channel(answer);
    QCOMPARE(channel.command.send_amid_stream(
                 QStringLiteral("acq:OFF"), true, Command::Reply_line::acknowledgement),
        reply_class);
    QCOMPARE(filed_counters(channel.command), counters);
    QCOMPARE(channel.command.stream().current.size(), counters.size());
    QCOMPARE(channel.command.stream_splitter.pending(), left_unsplit);
    QCOMPARE(channel.transport.wire.waits_when_closed, 0);
}

namespace {

// What a command filed of a stream that arrived in the given reads, ending with the unit's ACK.
struct Filed
{
    Sample_batch columns;
    quint32 last_status = 0;
    QByteArray left;
};

Filed file_stream(const QByteArrayList &reads)
{
    Channel channel(reads);
    channel.command.stream_layout = 7;
    const int reply_class = channel.command.send_amid_stream(
        QStringLiteral("acq:OFF"), true, Command::Reply_line::acknowledgement);
    Filed filed;
    if (reply_class == Reply_class::ack) {
        filed.columns = channel.command.stream();
        filed.last_status = channel.command.stream_status();
        filed.left = channel.command.stream_splitter.pending();
    }
    return filed;
}

// Bit for bit, so a zero's sign and a value that is no number compare too.
bool same_bits(const QVector<double> &a, const QVector<double> &b)
{
    return a.size() == b.size()
        && std::memcmp(a.constData(), b.constData(), sizeof(double) * size_t(a.size())) == 0;
}

} // namespace

// The lines are filed straight from each read: wherever a read ends, in a number, between the
// "\r" and the next line, inside garbage or a NUL byte, the columns come out the same.
void Test_command_wire::stream_lines_cut_at_any_byte_file_alike()
{
    const QByteArray stream = QByteArrayLiteral("7 1F -0.5 30.25 22.5 1e-3\r"
                                                "8 00 2.5e+01 -0 x 25.125\r"
                                                "garbage 1 2\r"
                                                "\r"
                                                "9 0A 1.5\0 30.5 22.25 25.5\r"
                                                "3 00 0.125 1 2 3\r"
                                                "18446744073709551616 00 4 5 6 7\r"
                                                "10 2 1.234567890123456789 30 20 10\r");
    const QByteArray ack = QByteArrayLiteral("ACK\r");
    const Filed whole = file_stream({stream + ack});
    QCOMPARE(whole.columns.counter,
        (QVector<quint64> {7, 8, 9, 3, std::numeric_limits<quint64>::max(), 10}));
    QCOMPARE(whole.columns.time, (QVector<double> {7, 8, 9, 3, 18446744073709551616.0, 10}));
    QVERIFY(same_bits(whole.columns.current, {-0.5, 25, 1.5, 0.125, 4, 1.234567890123456789}));
    QVERIFY(same_bits(whole.columns.head_temp, {30.25, -0.0, 30.5, 1, 5, 30}));
    QCOMPARE(whole.columns.ext_temp, (QVector<double> {22.5, 0, 22.25, 2, 6, 20}));
    QCOMPARE(whole.columns.adc_temp, (QVector<double> {1e-3, 25.125, 25.5, 3, 7, 10}));
    QCOMPARE(whole.columns.status, (QVector<quint8> {0x1F, 0, 0x0A, 0, 0, 2}));
    QCOMPARE(whole.last_status, 2u);

    const auto check = [&](const QByteArrayList &reads, const QByteArray &what) {
        const Filed cut = file_stream(reads);
        const char *where = what.constData();
        QVERIFY2(cut.columns.counter == whole.columns.counter, where);
        QVERIFY2(same_bits(cut.columns.time, whole.columns.time), where);
        QVERIFY2(same_bits(cut.columns.current, whole.columns.current), where);
        QVERIFY2(same_bits(cut.columns.head_temp, whole.columns.head_temp), where);
        QVERIFY2(same_bits(cut.columns.ext_temp, whole.columns.ext_temp), where);
        QVERIFY2(same_bits(cut.columns.adc_temp, whole.columns.adc_temp), where);
        QVERIFY2(cut.columns.status == whole.columns.status, where);
        QVERIFY2(cut.last_status == whole.last_status, where);
        QVERIFY2(cut.left.isEmpty(), where);
    };
    const QByteArray text = stream + ack;
    for (int at = 1; at < text.size(); ++at)
        check({text.left(at), text.mid(at)}, "cut at byte " + QByteArray::number(at));
    QByteArrayList bytes;
    for (const char byte : text)
        bytes.append(QByteArray(1, byte));
    check(bytes, "one byte per read");
}

QTEST_GUILESS_MAIN(Test_command_wire)
#include "test_command_wire.moc"
