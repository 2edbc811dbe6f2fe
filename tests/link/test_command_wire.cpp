// SPDX-License-Identifier: GPL-3.0-or-later
// The command channel on a scripted wire: replies and sample lines that arrive in exactly the
// pieces given, and a peer that goes away in the middle of a line.
#include "link/command.h"
#include "tests/link/scripted_transport.h"

#include <QtTest>

namespace {

const QByteArray gone = Scripted_wire::goes_away();

struct Channel
{
    explicit Channel(const QByteArrayList &answer)
        : transport([answer](const QByteArray &) { return answer; }), command(&transport, &timeout)
    {
        transport.open();
    }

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
    QCOMPARE(channel.command.stream_counter, counters);
    QCOMPARE(channel.command.stream_current.size(), counters.size());
    QCOMPARE(channel.command.stream_splitter.pending(), left_unsplit);
    QCOMPARE(channel.transport.wire.waits_when_closed, 0);
}

QTEST_GUILESS_MAIN(Test_command_wire)
#include "test_command_wire.moc"
