// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/fault_gate.h"
#include "sim/garbage_injector.h"
#include "sim/request_framer.h"
#include "sim/wire_log.h"

#include <QtTest>

// Checks the pieces that handle raw bytes around the simulated unit, each by itself: cutting input
// into requests, choosing a verdict per request, mixing garbage into sample output and escaping
// requests for the log. Tests take their rows from the matching _data slots, and the stateful
// helpers are built anew for each row, so no row depends on another. Fault_options must be
// declared as a metatype before addColumn and QFETCH use it, because test rows store their values
// by metatype.
Q_DECLARE_METATYPE(Fault_options)

class Test_sim_wire : public QObject
{
    Q_OBJECT

private slots:
    void framing_data();
    void framing();
    void fault_verdicts_data();
    void fault_verdicts();
    void garbage_keeps_sample_lines_whole_data();
    void garbage_keeps_sample_lines_whole();
    void log_escaping_data();
    void log_escaping();
};

void Test_sim_wire::framing_data()
{
    QTest::addColumn<QByteArrayList>("chunks");
    QTest::addColumn<QByteArrayList>("requests");
    QTest::addColumn<int>("overlong_index"); // -1: none

    // clang-format off
    QTest::newRow("one") << QByteArrayList {"status:?\r"} << QByteArrayList {"status:?"} << -1;
    QTest::newRow("greeting kept") << QByteArrayList {" \r"} << QByteArrayList {" "} << -1;
    QTest::newRow("split") << QByteArrayList {"sta", "tus", ":?\r"} << QByteArrayList {"status:?"} << -1;
    QTest::newRow("two in one") << QByteArrayList {"get\rver:?\r"} << QByteArrayList {"get", "ver:?"} << -1;
    QTest::newRow("line feeds around")
        << QByteArrayList {"get\r\n", "\nver:?\r\n"} << QByteArrayList {"get", "ver:?"} << -1;
    QTest::newRow("unterminated waits") << QByteArrayList {"get\rver"} << QByteArrayList {"get"} << -1;
    QTest::newRow("nul kept")
        << QByteArrayList {QByteArray("a\0b\r", 4)} << QByteArrayList {QByteArray("a\0b", 3)} << -1;
    QTest::newRow("overlong cut")
        << QByteArrayList {QByteArray(5000, 'x'), QByteArray(5000, 'y') + "\rget\r"}
        << QByteArrayList {QByteArray(4096, 'x'), "get"} << 0;
    // clang-format on
}

void Test_sim_wire::framing()
{
    QFETCH(QByteArrayList, chunks);
    QFETCH(QByteArrayList, requests);
    QFETCH(int, overlong_index);
    Request_framer framer;
    QByteArrayList texts;
    int overlong_at = -1;
    for (const QByteArray &chunk : chunks)
        for (const Request_framer::Request &request : framer.feed(chunk)) {
            if (request.overlong)
                overlong_at = texts.size();
            texts.append(request.text);
        }
    QCOMPARE(texts, requests);
    QCOMPARE(overlong_at, overlong_index);
}

void Test_sim_wire::fault_verdicts_data()
{
    QTest::addColumn<Fault_options>("faults");
    QTest::addColumn<QByteArrayList>("requests");
    QTest::addColumn<QString>("verdicts"); // a answer, i ignore, n NAK, o overlong; D drop after

    Fault_options none;
    Fault_options silent;
    silent.silent = true;
    Fault_options greet;
    greet.greet_then_silent = true;
    Fault_options nak;
    nak.nak_all = true;
    Fault_options overlong;
    overlong.overlong_line = true;
    Fault_options drop;
    drop.drop_after_requests = 3;
    const QByteArrayList session {" ", " ", "PRINT:OFF", "STATUS:?"};
    // clang-format off
    QTest::newRow("none") << none << session << "aaaa";
    QTest::newRow("silent") << silent << session << "iiii";
    QTest::newRow("greet then silent") << greet << session << "aaii";
    QTest::newRow("nak all but greeting") << nak << session << "aann";
    QTest::newRow("overlong once") << overlong << session << "aaoa";
    QTest::newRow("drop after three") << drop << session << "aaaDaD";
    // clang-format on
}

void Test_sim_wire::fault_verdicts()
{
    QFETCH(Fault_options, faults);
    QFETCH(QByteArrayList, requests);
    QFETCH(QString, verdicts);
    Fault_gate gate(faults);
    for (int round = 0; round < 2; ++round) { // a new connection starts afresh
        QString seen;
        for (const QByteArray &request : requests) {
            const Fault_gate::Decision decision = gate.decide(request);
            seen += QStringLiteral("aino").at(static_cast<int>(decision.verdict));
            if (decision.drop_after_reply)
                seen += 'D';
        }
        QCOMPARE(seen, verdicts);
        gate.reset();
    }
}

void Test_sim_wire::garbage_keeps_sample_lines_whole_data()
{
    QTest::addColumn<QByteArray>("line_end");
    // clang-format off
    QTest::newRow("cr") << QByteArray("\r");
    QTest::newRow("crlf") << QByteArray("\r\n");
    // clang-format on
}

void Test_sim_wire::garbage_keeps_sample_lines_whole()
{
    QFETCH(QByteArray, line_end);
    QByteArray batch;
    for (int counter = 1; counter <= 400; ++counter)
        batch += QByteArray::number(counter) + " 00 12.5 35.1" + line_end;
    Garbage_injector injector(line_end);
    // Cut in two batches: the counters must run on across them.
    const int middle = batch.indexOf(line_end, batch.size() / 2) + line_end.size();
    const QByteArray salted
        = injector.inject(batch.left(middle)) + injector.inject(batch.mid(middle));

    QVERIFY(salted.contains('\0'));
    int expected = 1;
    int garbage = 0;
    for (QByteArray line : salted.split('\r')) {
        if (line.startsWith('\n'))
            line.remove(0, 1);
        if (line.isEmpty())
            continue;
        const QByteArrayList parts = line.split(' ');
        bool ok = false;
        const int counter = parts[0].toInt(&ok);
        if (!ok || parts.size() != 4) {
            ++garbage;
            continue;
        }
        QCOMPARE(counter, expected++);
        QCOMPARE(line, QByteArray::number(counter) + " 00 12.5 35.1");
    }
    QCOMPARE(expected, 401);
    QVERIFY(garbage >= 10);
}

void Test_sim_wire::log_escaping_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("logged");
    // clang-format off
    QTest::newRow("plain") << QByteArray("status:?") << QByteArray("status:?");
    QTest::newRow("greeting") << QByteArray(" ") << QByteArray(" ");
    QTest::newRow("nul") << QByteArray("a\0b", 3) << QByteArray("a\\x00b");
    QTest::newRow("line feed") << QByteArray("a\nb") << QByteArray("a\\x0Ab");
    QTest::newRow("latin-1") << QByteArray("\xB5s") << QByteArray("\\xB5s");
    QTest::newRow("backslash") << QByteArray("a\\x41") << QByteArray("a\\x5Cx41");
    // clang-format on
}

void Test_sim_wire::log_escaping()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, logged);
    QCOMPARE(Wire_log::escaped(request), logged);
}

QTEST_GUILESS_MAIN(Test_sim_wire)
#include "test_sim_wire.moc"
