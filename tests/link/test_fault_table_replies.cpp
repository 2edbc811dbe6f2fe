// SPDX-License-Identifier: GPL-3.0-or-later
// The link against a simulated unit whose replies misbehave, over TCP and over a
// pseudo-terminal: late, duplicated, unsolicited, widened or missing replies, and a link that
// drops in the middle of an SD listing or file read. No crash, the specified codes, no reply
// stored under the wrong request, every wait bounded.
#include "tests/link/test_fault_table_fixture.h"
#include "tests/support/process_memory.h"

#include "tests/support/event_waits.h"
#include <QElapsedTimer>
#include <QtTest>

namespace {
const QPair<Connection_code, bool> connected {Connection_code::connected, true};

// The identity fields the greeting reads, as an undisturbed unit gives them.
struct Identity
{
    QString name, version, head;
};

Identity identity_of(const Dcct_data &d)
{
    return {d.korvex_name, d.korvex_f_ver, d.dcct_des};
}

// The order matters: the name goes first, so a fault that hits one reply hits the name's, with
// version and head waiting behind it.
void queue_identity_queries(Dcct_thread &thread)
{
    thread.enqueue_command(Command_id::query_korvex_name);
    thread.enqueue_command(Command_id::query_version);
    thread.enqueue_command(Command_id::query_dcct_des);
}

// Returns an empty text when nothing is mixed up, else the first wrong field. A name of "2.1.0" is
// reported, and so is a leftover "-". An empty field passes, so a caller that needs the answer
// must compare it as well.
QString mixed_up(const Identity &got, const Identity &truth)
{
    // A field holds its own answer or nothing (its request timed out), never another's.
    const QStringList answers {truth.name, truth.version, truth.head};
    const struct
    {
        const char *field;
        QString value, own;
    } fields[] = {{"name", got.name, truth.name}, {"version", got.version, truth.version},
        {"head", got.head, truth.head}};
    for (const auto &f : fields) {
        if (f.value != f.own && !f.value.isEmpty())
            return QStringLiteral("%1 holds '%2' (own answer '%3')").arg(f.field, f.value, f.own);
    }
    return QString();
}
} // namespace

class Test_fault_table_replies : public QObject
{
    Q_OBJECT

private slots:
    // Must come before the first link, since the records travel through queued connections.
    void initTestCase() { register_dcct_data_metatype(); }
    void late_reply_data();
    void late_reply();
    void every_reply_late_data();
    void every_reply_late();
    void extra_acknowledgement_data();
    void extra_acknowledgement();
    void reply_with_bytes_0x80_to_0xff_data();
    void reply_with_bytes_0x80_to_0xff();
    void overlong_reply_without_terminator_data();
    void overlong_reply_without_terminator();
    void silent_after_greeting_data();
    void silent_after_greeting();
    void drop_during_transfer_data();
    void drop_during_transfer();
};

void Test_fault_table_replies::late_reply_data()
{
    QTest::addColumn<bool>("tcp");
    QTest::addColumn<int>("timeout");
    QTest::addColumn<int>("late");
    // A reply inside the time-out by half of it, and one that misses it by half: margins that
    // grow with the time-out, so a loaded or instrumented build still tells the two apart.
    // clang-format off
    QTest::newRow("tcp 1.5 s of 3 s") << true << 3000 << 1500;
    QTest::newRow("tcp 4.5 s of 3 s") << true << 3000 << 4500;
    // clang-format on
    for (const bool tcp : {true, false}) {
        const char *transport = tcp ? "tcp" : "serial";
        // clang-format off
        QTest::newRow(qPrintable(QString("%1 0.5 s of 1 s").arg(transport))) << tcp << 1000 << 500;
        QTest::newRow(qPrintable(QString("%1 1.5 s of 1 s").arg(transport))) << tcp << 1000 << 1500;
        // clang-format on
    }
}

void Test_fault_table_replies::late_reply()
{
    QFETCH(bool, tcp);
    QFETCH(int, timeout);
    QFETCH(int, late);

    Fault_link link;
    QVERIFY(link.start({}, tcp, timeout));
    QVERIFY(link.wait_greeted());
    const Identity truth = identity_of(link.thread().snapshot());
    QCOMPARE(truth.name, QString("KORVEX-01"));

    // Only the name's answer is late; the two queries behind it are answered at once.
    QVERIFY(link.order(0, "late " + QByteArray::number(late) + " 1"));
    queue_identity_queries(link.thread());
    QVERIFY(link.wait_idle());
    const Identity got = identity_of(link.thread().snapshot());
    if (late < timeout) {
        QCOMPARE(got.name, truth.name);
        QCOMPARE(got.version, truth.version);
        QCOMPARE(got.head, truth.head);
    } else {
        const QString wrong = mixed_up(got, truth);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        QVERIFY(got.name != truth.name);
    }

    // Once the late answer is in, the link answers as before.
    QTest::qWait(qMax(0, late - timeout) + 200);
    queue_identity_queries(link.thread());
    QVERIFY(link.wait_idle());
    const Identity again = identity_of(link.thread().snapshot());
    QCOMPARE(again.name, truth.name);
    QCOMPARE(again.version, truth.version);
    QCOMPARE(again.head, truth.head);
    QCOMPARE(link.events().connections(), (QList<QPair<Connection_code, bool>> {connected}));
}

void Test_fault_table_replies::every_reply_late_data()
{
    QTest::addColumn<bool>("tcp");
    // clang-format off
    QTest::newRow("tcp") << true;
    QTest::newRow("serial") << false;
    // clang-format on
}

void Test_fault_table_replies::every_reply_late()
{
    QFETCH(bool, tcp);
    Fault_link link;
    QVERIFY(link.start({}, tcp, 1000));
    QVERIFY(link.wait_greeted());
    const Identity truth = identity_of(link.thread().snapshot());

    QVERIFY(link.order(0, "late 1100 0"));
    queue_identity_queries(link.thread());
    link.thread().enqueue_command(Command_id::query_korvex_sn);
    QVERIFY(link.wait_idle());
    const Dcct_data d = link.thread().snapshot();
    const QString wrong = mixed_up(identity_of(d), truth);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    QVERIFY2(d.korvex_sn != truth.name && d.korvex_sn != truth.version && d.korvex_sn != truth.head,
        qPrintable(d.korvex_sn));

    QVERIFY(link.order(0, "late 0 0"));
    QTest::qWait(1500);
    queue_identity_queries(link.thread());
    QVERIFY(link.wait_idle());
    QCOMPARE(link.thread().snapshot().korvex_name, truth.name);
}

void Test_fault_table_replies::extra_acknowledgement_data()
{
    QTest::addColumn<bool>("tcp");
    QTest::addColumn<QByteArrayList>("orders");
    for (const bool tcp : {true, false}) {
        const char *transport = tcp ? "tcp" : "serial";
        // clang-format off
        QTest::newRow(qPrintable(QString("%1 duplicate ACK").arg(transport))) << tcp << QByteArrayList {"dup-ack 5"};
        QTest::newRow(qPrintable(QString("%1 unsolicited ACK before a request").arg(transport)))
            << tcp << QByteArrayList {"ack"};
        // The repeated acknowledgement of the renaming meets the name's answer on the way: one
        // write, so no reading of the link can pull the two apart.
        QTest::newRow(qPrintable(QString("%1 ACK in one write after the answer").arg(transport)))
            << tcp << QByteArrayList {"ack-beside after"};
        QTest::newRow(qPrintable(QString("%1 ACK in one write before the answer").arg(transport)))
            << tcp << QByteArrayList {"ack-beside before"};
        // clang-format on
    }
}

void Test_fault_table_replies::extra_acknowledgement()
{
    QFETCH(bool, tcp);
    QFETCH(QByteArrayList, orders);

    Fault_link link;
    QVERIFY(link.start({}, tcp, 1000));
    QVERIFY(link.wait_greeted());
    for (const QByteArray &order : orders)
        QVERIFY(link.order(0, order));
    QTest::qWait(50);
    link.thread().enqueue_command(Command_id::set_korvex_name, QStringLiteral("Renamed"));
    link.thread().enqueue_command(Command_id::query_korvex_name);
    link.thread().enqueue_command(Command_id::query_version);
    QVERIFY(link.wait_idle());
    const Dcct_data d = link.thread().snapshot();
    QCOMPARE(d.korvex_name, QString("Renamed"));
    QCOMPARE(d.korvex_f_ver, QString("2.1.0"));
}

void Test_fault_table_replies::reply_with_bytes_0x80_to_0xff_data()
{
    QTest::addColumn<bool>("tcp");
    // clang-format off
    QTest::newRow("tcp") << true;
    QTest::newRow("serial") << false;
    // clang-format on
}

void Test_fault_table_replies::reply_with_bytes_0x80_to_0xff()
{
    QFETCH(bool, tcp);
    Fault_link link;
    QVERIFY(link.start({}, tcp, 1000));
    QVERIFY(link.wait_greeted());
    QVERIFY(link.order(0, "high-reply"));
    link.thread().enqueue_command(Command_id::query_korvex_name);
    link.thread().enqueue_command(Command_id::query_version);
    QVERIFY(link.wait_idle());
    QString wide = QStringLiteral("KORVEX-01");
    for (int byte = 0x80; byte <= 0xFF; ++byte)
        wide.append(QChar(byte));
    const Dcct_data d = link.thread().snapshot();
    QCOMPARE(d.korvex_name, wide);
    QCOMPARE(d.korvex_f_ver, QString("2.1.0"));
}

void Test_fault_table_replies::overlong_reply_without_terminator_data()
{
    QTest::addColumn<bool>("tcp");
    // clang-format off
    QTest::newRow("tcp") << true;
    QTest::newRow("serial") << false;
    // clang-format on
}

void Test_fault_table_replies::overlong_reply_without_terminator()
{
    QFETCH(bool, tcp);
    Fault_link link;
    QVERIFY(link.start({"--overlong-line"}, tcp, 1000));
    QVERIFY(link.wait_greeted());
    const qint64 memory_before = resident_kib();
    link.thread().enqueue_command(Command_id::query_korvex_name);
    link.thread().enqueue_command(Command_id::query_version);
    QVERIFY(link.wait_idle());
    QCOMPARE(link.thread().snapshot().korvex_name, QString("KORVEX-01"));
    QCOMPARE(link.thread().snapshot().korvex_f_ver, QString("2.1.0"));
    if (resident_memory_meaningful())
        QVERIFY(resident_kib() - memory_before < 64 * 1024);
    QCOMPARE(link.events().connections(), (QList<QPair<Connection_code, bool>> {connected}));
}

void Test_fault_table_replies::silent_after_greeting_data()
{
    QTest::addColumn<bool>("tcp");
    QTest::addColumn<bool>("during_greeting");
    for (const bool tcp : {true, false}) {
        const QString transport = tcp ? "tcp" : "serial";
        // clang-format off
        QTest::newRow(qPrintable(transport + " quit amid queued queries")) << tcp << false;
        QTest::newRow(qPrintable(transport + " quit amid the greeting")) << tcp << true;
        // clang-format on
    }
}

void Test_fault_table_replies::silent_after_greeting()
{
    QFETCH(bool, tcp);
    QFETCH(bool, during_greeting);
    const int timeout = 500;
    Fault_link link;
    QVERIFY(link.start({"--greet-then-silent"}, tcp, timeout));
    // The two blanks are answered; PRINT:OFF, STATUS:? and the queries behind them are not.
    QTRY_VERIFY_WITH_TIMEOUT(link.sim.logged_requests().size() >= 4, 10000);
    if (!during_greeting) {
        // Two blanks, PRINT:OFF twice, STATUS:? three times, the last of them timed out.
        QTRY_VERIFY_WITH_TIMEOUT(link.sim.logged_requests().size() >= 7, 10000);
        QTest::qWait(timeout + 200);
        for (int i = 0; i < 5; ++i)
            link.thread().enqueue_command(Command_id::query_korvex_name);
    }
    QTest::qWait(timeout / 2);

    // A quit ends the link within one reply time-out, however much is queued.
    QElapsedTimer quitting;
    quitting.start();
    link.thread().quit();
    QVERIFY(link.thread().wait(10000));
    QVERIFY2(quitting.elapsed() < timeout + 500, qPrintable(QString::number(quitting.elapsed())));
    QCoreApplication::processEvents();
    QTRY_COMPARE_WITH_TIMEOUT(link.events().connections(),
        (QList<QPair<Connection_code, bool>> {connected, {Connection_code::closed, false}}),
        Event_wait::ms);
    QVERIFY(link.events().count(Link_events::Event::data) == 0);
}

void Test_fault_table_replies::drop_during_transfer_data()
{
    QTest::addColumn<bool>("tcp");
    QTest::addColumn<QByteArray>("drop");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QByteArray>("request");
    for (const bool tcp : {true, false}) {
        for (const char *drop : {"close", "reset"}) {
            if (!tcp && QByteArray(drop) == "reset")
                continue; // a pseudo-terminal knows one hang-up only
            const QString transport = tcp ? "tcp" : "serial";
            // clang-format off
            QTest::newRow(qPrintable(transport + " " + drop + " mid-listing"))
                << tcp << QByteArray(drop) << 96 << QString() << QByteArray("SD:LS");
            QTest::newRow(qPrintable(transport + " " + drop + " mid-read"))
                << tcp << QByteArray(drop) << 97 << QString("LOG0001.TXT") << QByteArray("SD:READ:LOG0001.TXT");
            // clang-format on
        }
    }
}

void Test_fault_table_replies::drop_during_transfer()
{
    QFETCH(bool, tcp);
    QFETCH(QByteArray, drop);
    QFETCH(int, number);
    QFETCH(QString, argument);
    QFETCH(QByteArray, request);

    const int timeout = 1000;
    Fault_link link;
    QVERIFY(link.start({"--sd-pace", "150"}, tcp, timeout));
    QVERIFY(link.wait_greeted());
    if (argument.isEmpty())
        link.thread().enqueue_command(Command_id(number));
    else
        link.thread().enqueue_command(Command_id(number), argument);
    QTRY_VERIFY_WITH_TIMEOUT(link.sim.logged_requests().contains(request), 10000);
    QTest::qWait(250);
    QVERIFY(link.order(0, drop));

    // The loss is reported, and once; after it the record stays as reset.
    QTRY_VERIFY_WITH_TIMEOUT(link.events().first_loss() >= 0, 3 * timeout);
    QElapsedTimer quitting;
    quitting.start();
    link.thread().quit();
    QVERIFY(link.thread().wait(10000));
    QVERIFY2(quitting.elapsed() < timeout + 500, qPrintable(QString::number(quitting.elapsed())));
    QCoreApplication::processEvents();

    const QList<Link_events::Event> &events = link.events().events;
    const int loss = link.events().first_loss();
    for (int i = loss + 1; i < events.size(); ++i) {
        const Link_events::Event &e = events[i];
        QVERIFY2(e.kind == Link_events::Event::connection || e.kind == Link_events::Event::status
                || e.kind == Link_events::Event::file,
            qPrintable(QString("event %1 after the loss").arg(int(e.kind))));
        if (e.kind == Link_events::Event::connection)
            QVERIFY(!e.connected);
        else
            QCOMPARE(e.record.korvex_name, QString("-"));
    }
    const Dcct_data after = link.thread().snapshot();
    QCOMPARE(after.korvex_name, QString("-"));
    QVERIFY(after.sd_files.isEmpty());
    QVERIFY(after.sd_file_lines.isEmpty());
    // A read cut short is never handed on as a file.
    if (Command_id(number) == Command_id::read_sd_file) {
        const QByteArray whole = Sim_process::sd_dump(argument);
        for (const Dcct_data &file : link.events().files()) {
            const QByteArray content = file.sd_file_lines.join(QString()).toLatin1();
            QVERIFY2(content.isEmpty() || content == whole,
                qPrintable(
                    QString("%1 of %2 bytes handed on").arg(content.size()).arg(whole.size())));
        }
    }
    QCOMPARE(link.events().connections().first(), connected);
    QCOMPARE(link.events().connections().last(), qMakePair(Connection_code::closed, false));
}

QTEST_GUILESS_MAIN(Test_fault_table_replies)
#include "test_fault_table_replies.moc"
