// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/event_waits.h"
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSerialPort>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace {
// The limit for each single blocking wait in the helpers and tests. A test makes many such waits,
// so it can run far longer than this in total.
constexpr int wait_ms = Event_wait::ms;

// The real korvex-sim, started for one test and ended with SIGTERM.
class Sim_process
{
public:
    // Standard error stays on its own channel, so the check for "ready" in wait_ready() sees
    // standard output only. A failed start is not reported here; it shows as an empty result from
    // wait_ready().
    explicit Sim_process(const QStringList &arguments)
    {
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(QStringLiteral(KORVEX_SIM), arguments);
    }

    // Does nothing after stop() has ended the process. Otherwise, as when a failed check leaves
    // the test early, it asks with SIGTERM and kills only if that does not work in time. The last
    // wait collects a killed process and returns at once for one that has already finished.
    ~Sim_process()
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(wait_ms))
                process.kill();
            process.waitForFinished(wait_ms);
        }
    }

    // The start-up lines before "ready"; empty when the simulator did not get there.
    QStringList wait_ready()
    {
        // Output can arrive in pieces, so they are gathered until "ready" is complete. The loop
        // also ends when the deadline passes or the process exits, since waiting for more output
        // then fails.
        QByteArray out;
        const QDeadlineTimer deadline(wait_ms);
        while (!out.contains("ready\n") && !deadline.hasExpired()
            && process.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            out += process.readAllStandardOutput();
        // Text after "ready" in the same piece also counts as a failed start.
        if (!out.endsWith("ready\n"))
            return {};
        // Skipping empty parts drops the piece after the final newline, which makes "ready" the
        // last entry for removeLast(). Callers must check the number of lines before they index
        // the list.
        QStringList lines = QString::fromLatin1(out).split('\n', Qt::SkipEmptyParts);
        lines.removeLast();
        return lines;
    }

    // unit <i> tcp <address>:<port>
    QPair<QString, quint16> tcp_endpoint(const QString &line) const
    {
        const QString endpoint = line.section(' ', 3);
        return {
            endpoint.section(':', 0, 0), static_cast<quint16>(endpoint.section(':', 1).toUInt())};
    }

    // Death by the signal itself counts as a crash and gives -1, so a test that expects 0 requires
    // the simulator to catch SIGTERM and exit normally.
    int stop()
    {
        process.terminate();
        process.waitForFinished(wait_ms);
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    QProcess process;
};

// Reads what a unit sends line by line: up to and including each line end.
class Line_reader
{
public:
    // Keeps a reference, so the device must outlive the reader. The line end must match what the
    // unit sends: "\r\n" under --crlf, otherwise "\r".
    explicit Line_reader(QIODevice &device, const QByteArray &line_end = "\r")
        : device(device), line_end(line_end)
    { }

    // An empty result: no complete line came within the time.
    QByteArray read(int timeout_ms = wait_ms)
    {
        // One deadline covers the whole line, however many pieces it arrives in.
        const QDeadlineTimer deadline(timeout_ms);
        for (;;) {
            // With "ACK\rOFF\r" pending and consumed at 0, the end is found at 3, the line is the
            // 4 bytes "ACK\r" and consumed becomes 4. The next call starts there and returns
            // "OFF\r" without touching the device.
            const int end = pending.indexOf(line_end, consumed);
            if (end >= 0) {
                const QByteArray line = pending.mid(consumed, end + line_end.size() - consumed);
                consumed += line.size();
                return line;
            }
            // Checked only when no whole line is buffered, so lines already received are returned
            // even if time is up. The remaining time can reach 0 between the two calls, hence the
            // minimum of 1 ms. After a timeout the partial line stays in pending, and a later read
            // can complete it.
            if (deadline.hasExpired()
                || !device.waitForReadyRead(
                    static_cast<int>(qMax<qint64>(1, deadline.remainingTime()))))
                return {};
            // Read lines are dropped in bulk: one by one would cost a copy each.
            pending.remove(0, consumed);
            // The removal has moved the unread bytes to the front. The next search covers the
            // unfinished line from its start, so a "\r\n" split between two pieces is still found.
            consumed = 0;
            pending += device.readAll();
        }
    }

    // Requests end in "\r" whatever the reader's own line end is. The result is simply the next
    // unread line, so earlier replies must have been read first, or they are taken for the answer.
    QByteArray exchange(const QByteArray &request, int timeout_ms = wait_ms)
    {
        device.write(request + "\r");
        return read(timeout_ms);
    }

    // Reads until the received bytes end with the given tail.
    QByteArray read_through(const QByteArray &tail, qint64 at_least = 0)
    {
        // Starts with what read() has buffered but not returned, so the two ways of reading can be
        // mixed on one connection.
        QByteArray received = pending.mid(consumed);
        pending.clear();
        consumed = 0;
        // The tail may also occur inside the data, at the end of a piece. A caller that knows the
        // full length passes it as at_least to avoid stopping there.
        while (received.size() < at_least || !received.endsWith(tail)) {
            // The limit applies to each piece, not to the whole transfer. On a timeout or a lost
            // connection the caller gets what has arrived and must check it.
            if (!device.waitForReadyRead(wait_ms))
                return received;
            received += device.readAll();
        }
        return received;
    }

private:
    QIODevice &device;
    QByteArray line_end;
    QByteArray pending;
    // Bytes of pending before this offset have already been returned by read().
    int consumed = 0;
};

bool connect_to(QTcpSocket &socket, const QPair<QString, quint16> &endpoint)
{
    socket.connectToHost(endpoint.first, endpoint.second);
    return socket.waitForConnected(wait_ms);
}

// A sample line: counter, two hex digits, then only numbers.
bool is_sample_line(const QByteArray &line, int fields, qint64 &counter)
{
    const QByteArrayList parts = line.split(' ');
    if (parts.size() != fields || parts[1].size() != 2)
        return false;
    bool ok = false;
    counter = parts[0].toLongLong(&ok);
    for (int i = 2; ok && i < parts.size(); ++i)
        parts[i].toDouble(&ok);
    return ok;
}

// A sample line of any channel set.
bool is_sample_line(const QByteArray &line)
{
    qint64 counter = 0;
    for (int fields = 3; fields <= 6; ++fields) {
        if (is_sample_line(line, fields, counter))
            return true;
    }
    return false;
}
} // namespace

class Test_sim_process : public QObject
{
    Q_OBJECT

private slots:
    void tcp_units_answer_and_log_the_wire();
    void tcp_stream_keeps_every_counter_data();
    void tcp_stream_keeps_every_counter();
    void tcp_sd_read_is_byte_exact_data();
    void tcp_sd_read_is_byte_exact();
    void tcp_faults_data();
    void tcp_faults();
    void tcp_overlong_line_then_drop_while_streaming();
    void serial_unit_survives_reopening();
    void serial_drop_moves_the_link();
    void bad_options_are_refused();
};

void Test_sim_process::tcp_units_answer_and_log_the_wire()
{
    QTemporaryDir dir;
    const QString log_path = dir.filePath(QStringLiteral("wire.log"));
    Sim_process sim(
        {"--units", "2", "--first-address", "127.0.41.1", "--port", "0", "--log", log_path});
    const QStringList lines = sim.wait_ready();
    QCOMPARE(lines.size(), 2);
    QVERIFY(QRegularExpression("^unit 0 tcp 127\\.0\\.41\\.1:\\d+$").match(lines[0]).hasMatch());
    QVERIFY(QRegularExpression("^unit 1 tcp 127\\.0\\.41\\.2:\\d+$").match(lines[1]).hasMatch());

    QTcpSocket first_socket;
    QTcpSocket second_socket;
    QVERIFY(connect_to(first_socket, sim.tcp_endpoint(lines[0])));
    QVERIFY(connect_to(second_socket, sim.tcp_endpoint(lines[1])));
    Line_reader first(first_socket);
    Line_reader second(second_socket);
    QCOMPARE(second.exchange(" "), QByteArray("KORVEX\r"));
    QCOMPARE(second.exchange("PRINT:OFF"), QByteArray("ACK\r"));
    QCOMPARE(second.exchange("korvex:name:Second"), QByteArray("ACK\r"));
    QCOMPARE(second.exchange(QByteArray("bad\0x", 5)), QByteArray("NAK\r"));
    QCOMPARE(second.exchange("korvex:name:?"), QByteArray("Second\r"));
    QCOMPARE(first.exchange("korvex:name:?"), QByteArray("KORVEX-01\r"));
    QCOMPARE(first.exchange("ip:?"), QByteArray("127.0.41.1\r"));
    QCOMPARE(sim.stop(), 0);

    QFile log(log_path);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArrayList logged = log.readAll().split('\n');
    const QByteArrayList expected {"1  ", "1 PRINT:OFF", "1 korvex:name:Second", "1 bad\\x00x",
        "1 korvex:name:?", "0 korvex:name:?", "0 ip:?", ""};
    QCOMPARE(logged.size(), expected.size());
    const QRegularExpression stamp("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3} $");
    for (int i = 0; i + 1 < logged.size(); ++i) {
        QVERIFY2(stamp.match(QString::fromLatin1(logged[i].left(24))).hasMatch(), logged[i]);
        QCOMPARE(logged[i].mid(24), expected[i]);
    }
}

void Test_sim_process::tcp_stream_keeps_every_counter_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("ts");
    QTest::addColumn<int>("samples");
    // clang-format off
    QTest::newRow("100 kHz") << QStringList {} << QByteArray("10") << 200000;
    QTest::newRow("garbage") << QStringList {"--stream-garbage"} << QByteArray("100") << 5000;
    QTest::newRow("crlf") << QStringList {"--crlf"} << QByteArray("100") << 5000;
    QTest::newRow("split") << QStringList {"--split-replies"} << QByteArray("1000") << 1500;
    // clang-format on
}

void Test_sim_process::tcp_stream_keeps_every_counter()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, ts);
    QFETCH(int, samples);
    Sim_process sim(QStringList {"--first-address", "127.0.42.1", "--port", "0"} + options);
    const QStringList lines = sim.wait_ready();
    QCOMPARE(lines.size(), 1);
    QTcpSocket socket;
    QVERIFY(connect_to(socket, sim.tcp_endpoint(lines[0])));
    const QByteArray line_end = options.contains("--crlf") ? "\r\n" : "\r";
    Line_reader unit(socket, line_end);
    for (const QByteArray &request :
        QByteArrayList {"mode:OSC", "TS:" + ts, "acqt:111", "print:ON", "acq:ON"})
        QCOMPARE(unit.exchange(request), "ACK" + line_end);

    // The stop is sent while lines are in flight: every line up to the
    // acknowledgement is a whole sample line (or garbage), and none is lost.
    qint64 expected = 1;
    bool stop_sent = false;
    for (;;) {
        const QByteArray line = unit.read();
        QVERIFY2(!line.isEmpty(), "the stream stalled");
        if (stop_sent && line == "ACK" + line_end)
            break;
        qint64 counter = 0;
        if (!is_sample_line(line.chopped(line_end.size()), 6, counter)) {
            QVERIFY2(options.contains("--stream-garbage"), line.constData());
            continue;
        }
        QCOMPARE(counter, expected++);
        if (expected > samples && !stop_sent) {
            socket.write("acq:OFF\r");
            stop_sent = true;
        }
    }
    QCOMPARE(unit.exchange("acq:?"), "OFF" + line_end);
}

void Test_sim_process::tcp_sd_read_is_byte_exact_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("name");
    // clang-format off
    QTest::newRow("multi-MB log") << QStringList {} << QByteArray("LOG0002.TXT");
    QTest::newRow("paced split") << QStringList {"--split-replies", "--sd-pace", "20"} << QByteArray("LOG0003.TXT");
    QTest::newRow("ack letters") << QStringList {"--sd-ack-file"} << QByteArray("ACKLOG.TXT");
    // clang-format on
}

void Test_sim_process::tcp_sd_read_is_byte_exact()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, name);
    QProcess dump;
    dump.start(
        QStringLiteral(KORVEX_SIM), QStringList {"--sd-dump", QString::fromLatin1(name)} + options);
    QVERIFY(dump.waitForFinished(wait_ms));
    QCOMPARE(dump.exitCode(), 0);
    const QByteArray expected = dump.readAllStandardOutput();
    QVERIFY(expected.size() > 500);

    Sim_process sim(QStringList {"--first-address", "127.0.43.1", "--port", "0"} + options);
    const QStringList lines = sim.wait_ready();
    QCOMPARE(lines.size(), 1);
    QTcpSocket socket;
    QVERIFY(connect_to(socket, sim.tcp_endpoint(lines[0])));
    Line_reader unit(socket);
    QCOMPARE(unit.exchange("SD:SIZE:" + name), QByteArray::number(expected.size()) + "\r");

    socket.write("SD:LS\r");
    const QByteArray listing = unit.read_through("\r\nACK\r");
    QVERIFY(listing.split('\n').contains(name + "\r"));

    socket.write("SD:READ:" + name + "\r");
    const QByteArray received = unit.read_through("ACK\r", expected.size() + 4);
    QCOMPARE(received.size(), expected.size() + 4);
    QVERIFY(received == expected + "ACK\r");
    // The unit takes requests again after the transfer.
    QCOMPARE(unit.exchange("SD:?"), QByteArray("MOUNTED\r"));
}

void Test_sim_process::tcp_faults_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArrayList>("replies"); // to " ", " ", "status:?"; empty: no answer
    QTest::addColumn<bool>("dropped");

    // clang-format off
    QTest::newRow("silent") << QStringList {"--silent"} << QByteArrayList {"", "", ""} << false;
    QTest::newRow("greet then silent")
        << QStringList {"--greet-then-silent"} << QByteArrayList {"KORVEX\r", "KORVEX\r", ""} << false;
    QTest::newRow("nak all") << QStringList {"--nak-all"} << QByteArrayList {"KORVEX\r", "KORVEX\r", "NAK\r"} << false;
    QTest::newRow("drop after two")
        << QStringList {"--drop-after-requests", "2"} << QByteArrayList {"KORVEX\r", "KORVEX\r", ""} << true;
    QTest::newRow("split")
        << QStringList {"--split-replies"} << QByteArrayList {"KORVEX\r", "KORVEX\r", "2074020\r"} << false;
    QTest::newRow("crlf")
        << QStringList {"--crlf"} << QByteArrayList {"KORVEX\r\n", "KORVEX\r\n", "2074020\r\n"} << false;
    // clang-format on
}

void Test_sim_process::tcp_faults()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArrayList, replies);
    QFETCH(bool, dropped);
    Sim_process sim(QStringList {"--first-address", "127.0.44.1", "--port", "0"} + options);
    const QStringList lines = sim.wait_ready();
    QCOMPARE(lines.size(), 1);
    QTcpSocket socket;
    QVERIFY(connect_to(socket, sim.tcp_endpoint(lines[0])));
    Line_reader unit(socket, options.contains("--crlf") ? "\r\n" : "\r");
    const QByteArrayList requests {" ", " ", "status:?"};
    for (int i = 0; i < requests.size(); ++i) {
        // Silence is only waited for briefly; an answer has all the time it needs.
        QCOMPARE(unit.exchange(requests[i], replies[i].isEmpty() ? 300 : wait_ms), replies[i]);
    }
    if (dropped)
        QVERIFY(socket.state() == QAbstractSocket::UnconnectedState
            || socket.waitForDisconnected(wait_ms));
    else
        QCOMPARE(socket.state(), QAbstractSocket::ConnectedState);
}

void Test_sim_process::tcp_overlong_line_then_drop_while_streaming()
{
    Sim_process sim({"--first-address", "127.0.45.1", "--port", "0", "--overlong-line",
        "--drop-after-stream-seconds", "0.3"});
    const QStringList lines = sim.wait_ready();
    QCOMPARE(lines.size(), 1);
    QTcpSocket socket;
    QVERIFY(connect_to(socket, sim.tcp_endpoint(lines[0])));
    Line_reader unit(socket);
    QCOMPARE(unit.exchange(" "), QByteArray("KORVEX\r"));
    // The first request after the greeting gets a mebibyte without a line end,
    // then the unit behaves.
    socket.write("PRINT:OFF\r");
    QCOMPARE(unit.exchange("print:ON").size(), 1024 * 1024 + 4);
    QCOMPARE(unit.exchange("acq:ON"), QByteArray("ACK\r"));
    QVERIFY(socket.waitForDisconnected(wait_ms));

    // The unit can be reached again, and it went on acquiring: it streams to the new client
    // from the start, whenever a sample falls due, and the fault answers the client's first
    // request once more, so printing stays on until the second PRINT:OFF. The drop was a
    // one-time fault: this link stays however long the exchanges take.
    QTcpSocket again_socket;
    QVERIFY(connect_to(again_socket, sim.tcp_endpoint(lines[0])));
    Line_reader again(again_socket);
    again_socket.write("PRINT:OFF\r");
    QByteArray line = again.read();
    while (is_sample_line(line.chopped(1)))
        line = again.read();
    // The mebibyte has no line end: the next line the unit sends closes it.
    const int overlong = 1024 * 1024;
    QVERIFY2(line.size() > overlong, qPrintable(QString::number(line.size())));
    QVERIFY(!line.left(overlong).contains('\r'));
    QVERIFY2(is_sample_line(line.mid(overlong).chopped(1)), line.mid(overlong).constData());

    again_socket.write("PRINT:OFF\r");
    line = again.read();
    while (is_sample_line(line.chopped(1)))
        line = again.read();
    QCOMPARE(line, QByteArray("ACK\r"));
    QCOMPARE(again.exchange("acq:?"), QByteArray("ON\r"));
}

void Test_sim_process::serial_unit_survives_reopening()
{
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("unit-"));
    Sim_process sim({"--serial", "--units", "2", "--serial-link", prefix});
    const QStringList lines = sim.wait_ready();
    QCOMPARE(lines.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const QStringList parts = lines[i].split(' ');
        QCOMPARE(parts.size(), 5);
        QCOMPARE(parts[1], QString::number(i));
        QCOMPARE(parts[2], QStringLiteral("serial"));
        QCOMPARE(parts[4], prefix + QString::number(i));
        QCOMPARE(QFileInfo(parts[4]).symLinkTarget(), parts[3]);
    }

    for (int round = 0; round < 3; ++round) {
        QSerialPort port(prefix + "1");
        QVERIFY2(port.open(QIODevice::ReadWrite), qPrintable(port.errorString()));
        Line_reader unit(port);
        QCOMPARE(unit.exchange(" "), QByteArray("KORVEX\r"));
        QCOMPARE(unit.exchange("korvex:name:?"), QByteArray("KORVEX-02\r"));
        port.close();
    }
    QCOMPARE(sim.stop(), 0);
    QVERIFY(!QFileInfo(prefix + "0").isSymLink());
    QVERIFY(!QFileInfo(prefix + "1").isSymLink());
}

void Test_sim_process::serial_drop_moves_the_link()
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("unit-0"));
    Sim_process sim({"--serial", "--serial-link", dir.filePath(QStringLiteral("unit-")),
        "--drop-after-requests", "2"});
    QCOMPARE(sim.wait_ready().size(), 1);
    const QString first_pty = QFileInfo(link).symLinkTarget();

    qRegisterMetaType<QSerialPort::SerialPortError>();
    QSerialPort port(link);
    QVERIFY(port.open(QIODevice::ReadWrite));
    QSignalSpy errors(&port, &QSerialPort::errorOccurred);
    Line_reader unit(port);
    QCOMPARE(unit.exchange(" "), QByteArray("KORVEX\r"));
    QCOMPARE(unit.exchange(" "), QByteArray("KORVEX\r"));
    // The line goes dead as when a cable is pulled. Compared as the enumeration: Qt 6 does not
    // take a variant holding it as equal to one holding its number.
    const auto line_lost = [&] {
        return std::any_of(errors.cbegin(), errors.cend(), [](const QVariantList &error) {
            const auto code = error.at(0).value<QSerialPort::SerialPortError>();
            return code == QSerialPort::ReadError || code == QSerialPort::ResourceError;
        });
    };
    QTRY_VERIFY_WITH_TIMEOUT(line_lost(), wait_ms);
    port.close();

    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(link).symLinkTarget() != first_pty, wait_ms);
    QSerialPort fresh(link);
    QVERIFY(fresh.open(QIODevice::ReadWrite));
    Line_reader again(fresh);
    QCOMPARE(again.exchange("status:?"), QByteArray("2074020\r"));
}

void Test_sim_process::bad_options_are_refused()
{
    for (const QStringList &arguments : {QStringList {"--units", "0"},
             QStringList {"--firmware", "two"}, QStringList {"--first-address", "::1"},
             QStringList {"--drop-after-stream-seconds", "-1"}, QStringList {"--no-such-option"}}) {
        QProcess sim;
        sim.start(QStringLiteral(KORVEX_SIM), arguments);
        QVERIFY(sim.waitForFinished(wait_ms));
        QVERIFY2(sim.exitCode() != 0, qPrintable(arguments.join(' ')));
        QVERIFY(sim.readAllStandardOutput().isEmpty());
    }
}

QTEST_GUILESS_MAIN(Test_sim_process)
#include "test_sim_process.moc"
