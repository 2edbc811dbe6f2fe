// SPDX-License-Identifier: GPL-3.0-or-later
// korvex-cli against scripted units that misbehave: whatever failed never exits 0, every wait
// ends, and text from the unit reaches the terminal escaped.

#include "tests/link/fake_unit.h"
#include "tests/link/scripted_peer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Answers = QList<QPair<QByteArray, Scripted_peer::Answer>>;

// Shared by all peers of this program, which exist one at a time; the port comes from
// listen_tcp().
const QHostAddress peer_address(QStringLiteral("127.0.13.1"));

struct Cli_result
{
    int exit_code = -1;
    QByteArray out;
    QByteArray err;
    // Runs from before the process starts until its output is read. It stays 0 when the CLI
    // doesn't finish, but exit_code is then -1 and fails the test first.
    qint64 elapsed_ms = 0;
};

// A scripted unit on loopback TCP and the CLI pointed at it.
class Cli_against_peer
{
public:
    // The row's replies are set before the peer listens, so no client can connect and meet the
    // unit without them.
    explicit Cli_against_peer(const Answers &answers)
    {
        for (const auto &answer : answers)
            unit.answer(answer.first, answer.second);
        port = peer.listen_tcp(peer_address);
    }

    // waitForFinished() blocks this thread without running its event loop, so the peer has to
    // answer without that loop. The short reply time-out of 300 ms is what the delays in the rows
    // are measured against.
    Cli_result run(const QStringList &arguments)
    {
        QProcess cli;
        QElapsedTimer running;
        running.start();
        cli.start(QStringLiteral(KORVEX_CLI_PATH),
            QStringList {"--tcp", peer_address.toString(), "--port", QString::number(port),
                "--period", "20", "--reply-timeout", "300"}
                + arguments);
        Cli_result result;
        if (!cli.waitForFinished(60000))
            return result;
        result.exit_code = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
        result.out = cli.readAllStandardOutput();
        result.err = cli.readAllStandardError();
        result.elapsed_ms = running.elapsed();
        return result;
    }

    Fake_unit unit;
    // Its initializer calls unit, and members are built in the order they are declared, so unit
    // must stay above peer.
    Scripted_peer peer {unit.script()};
    quint16 port = 0;
};

// For replies sent in one piece; rows where timing matters spell out pairs of delay and bytes
// instead.
Scripted_peer::Answer now(const QByteArray &bytes)
{
    return Scripted_peer::answer(bytes);
}

} // namespace

// QFETCH and addColumn need these types known to the meta-object system, and the macro has to
// stand outside any namespace. The alias Answers also keeps the comma of QPair out of the macro's
// argument.
Q_DECLARE_METATYPE(Scripted_peer::Answer)
Q_DECLARE_METATYPE(Answers)

class Test_cli_hostile_unit : public QObject
{
    Q_OBJECT

private slots:
    void outcomes_data();
    void outcomes();
    void acquire_with_unusable_frequency();
};

void Test_cli_hostile_unit::outcomes_data()
{
    QTest::addColumn<Answers>("answers");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exit_code");
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("file");

    const Answers streaming = {{"STATUS:?", now("2100001\r")}, {"status:?", now("2100001\r")},
        {"PRINT:OFF", now("NAK\r")}};
    // clang-format off
    QTest::newRow("unit streams and refuses PRINT:OFF")
        << streaming << QStringList {"info"} << 7 << QByteArray("keeps streaming") << QByteArray() << QByteArray();
    QTest::newRow("answers later than the time-out")
        << Answers {{"korvex:name:?", {{400, "Late name\r"}}}, {"freq:?", {{400, "10\r"}}}}
        << QStringList {"run", "73", "5"} << 6 << QByteArray("request(s) got no complete reply")
        << QByteArray("\"korvex_name\": \"\"") << QByteArray();
    QTest::newRow("listing refused")
        << Answers {{"SD:LS", now("NAK\r")}} << QStringList {"sd-list"} << 4 << QByteArray("listing failed")
        << QByteArray() << QByteArray();
    QTest::newRow("sizes that are no sizes")
        << Answers {{"SD:LS", now("A\r\nB\r\nC\r\nD\r\nACK\r")}, {"SD:SIZE:A", now("inf\r")},
               {"SD:SIZE:B", now("1e300\r")}, {"SD:SIZE:C", now("-5\r")}, {"SD:SIZE:D", now("7\r")}}
        << QStringList {"sd-list"} << 0 << QByteArray() << QByteArray("A\t-1\nB\t-1\nC\t-1\nD\t7\n")
        << QByteArray();
    QTest::newRow("names with control characters")
        << Answers {{"SD:LS", now("\x1b[2J\x1b]0;x\x07N\tA\\ME.TXT\r\nACK\r")},
               {"SD:SIZE:\x1b[2J\x1b]0;x\x07N\tA\\ME.TXT", now("3\r")}}
        << QStringList {"sd-list"} << 0 << QByteArray()
        << QByteArray("\\x1b[2J\\x1b]0;x\\x07N\\x09A\\x5cME.TXT\t3\n") << QByteArray();
    QTest::newRow("copy short of the reported size")
        << Answers {{"SD:SIZE:A.TXT", now("500\r")}, {"SD:READ:A.TXT", now("part\r\nACK\r")}}
        << QStringList {"sd-read", "A.TXT"} << 4 << QByteArray("short of the size") << QByteArray() << QByteArray();
    const QByteArray with_ack("ab\r\nACK\r\nc\0d\r\n", 14);
    QTest::newRow("file holding an ACK line and a NUL")
        << Answers {{"SD:SIZE:A.TXT", now(QByteArray::number(with_ack.size()) + "\r")},
               {"SD:READ:A.TXT", {{0, with_ack.left(9)}, {50, with_ack.mid(9) + "ACK\r"}}}}
        << QStringList {"sd-read", "A.TXT"} << 0 << QByteArray() << QByteArray() << with_ack;
    QTest::newRow("texts holding a NUL")
        << Answers {{"korvex:name:?", now(QByteArray("Ben\0ch\r", 7))}, {"freq:?", now("10\r")}}
        << QStringList {"run", "73", "5"} << 0 << QByteArray() << QByteArray("\"korvex_name\": \"Ben\\u0000ch\"")
        << QByteArray();
    QTest::newRow("stop refused")
        << Answers {{"acq:ON", {{0, "ACK\r"}, {30, "1 00 1.5\r2 00 2.5\r"}}}, {"acq:OFF", now("NAK\r")}}
        << QStringList {"acquire", "--seconds", "0.3"} << 7 << QByteArray("did not acknowledge acq:OFF")
        << QByteArray("0\t1.5\n0.2\t2.5\n") << QByteArray();
    // clang-format on
}

void Test_cli_hostile_unit::outcomes()
{
    QFETCH(Answers, answers);
    QFETCH(QStringList, arguments);
    QFETCH(int, exit_code);
    QFETCH(QByteArray, err);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, file);
    QTemporaryDir dir;
    const QString copy = dir.filePath("copy");
    if (arguments.first() == QLatin1String("sd-read"))
        arguments << "--out" << copy;
    Cli_against_peer unit(answers);
    const Cli_result result = unit.run(arguments);
    QVERIFY2(result.exit_code == exit_code,
        qPrintable(QString("exit %1: %2").arg(result.exit_code).arg(QString(result.err))));
    QVERIFY2(result.err.contains(err), result.err.constData());
    QVERIFY2(result.out.contains(out), result.out.constData());
    QVERIFY(result.elapsed_ms < 20000);
    if (arguments.first() == QLatin1String("sd-read")) {
        QFile written(copy);
        QCOMPARE(written.exists(), exit_code == 0);
        if (exit_code == 0) {
            QVERIFY(written.open(QIODevice::ReadOnly));
            QCOMPARE(written.readAll(), file);
        }
    }
}

// An unusable rate is said once; the samples keep their places, counted in samples.
void Test_cli_hostile_unit::acquire_with_unusable_frequency()
{
    Cli_against_peer unit({{"freq:?", now("10,5\r")},
        {"acq:ON", {{0, "ACK\r"}, {30, "1 00 1.5\r2 00 2.5\r3 00 3.5\r"}}}});
    const Cli_result result = unit.run({"acquire", "--seconds", "0.3"});
    QCOMPARE(result.exit_code, 0);
    QCOMPARE(result.err.count("no usable rate"), 1);
    QVERIFY(result.err.contains("\"10,5\""));
    QCOMPARE(result.out, QByteArray("time_s\tcurrent_A\n0\t1.5\n2\t2.5\n3\t3.5\n"));
}

QTEST_GUILESS_MAIN(Test_cli_hostile_unit)
#include "test_cli_hostile_unit.moc"
