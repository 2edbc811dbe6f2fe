// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/link/sim_process.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <cmath>

namespace {

// Runs the built CLI as a separate process against a simulated unit and judges it by its exit
// code, its two output streams, the files it writes and the requests the simulator logged.
// Cli_unit starts the simulator and keeps the arguments that reach it, run_cli starts the process
// and fills a Cli_result, and the tests compare that with fixed values. A Cli_unit must have
// started before its cli() is called, because link is empty until then. An exit_code of -1 means
// that no normal exit was seen.
struct Cli_result
{
    int exit_code = -1;
    QByteArray out;
    QByteArray err;
};

// Blocks until the CLI ends, for at most 60 s. A program that can't be started, or that runs past
// the limit, gives the untouched result: -1 and no output. None of the tests expects -1, so both
// cases fail at their exit code check.
Cli_result run_cli(const QStringList &arguments)
{
    QProcess cli;
    cli.start(QStringLiteral(KORVEX_CLI_PATH), arguments);
    Cli_result result;
    if (!cli.waitForFinished(60000))
        return result;
    // After a crash exitCode() has no valid value, so a crash is turned into -1 and can't pass for
    // a real exit code.
    result.exit_code = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    result.out = cli.readAllStandardOutput();
    result.err = cli.readAllStandardError();
    return result;
}

// A simulator with one unit and the arguments that reach it, over TCP or its pty link.
class Cli_unit
{
public:
    // Starts the simulator with the faults first and the transport after them, then builds link
    // from what the simulator reports. False means no usable unit, and link then stays empty.
    bool start(bool tcp, const QStringList &faults = {})
    {
        static int next = 0;
        QStringList arguments = faults;
        if (tcp)
            arguments << "--port"
                      << "0"
                      << "--first-address" << QStringLiteral("127.0.%1.1").arg(60 + next++);
        else
            arguments << "--serial"
                      << "--serial-link" << sim.temporary_path("unit-");
        if (!sim.start(arguments) || sim.units.isEmpty())
            return false;
        const Sim_process::Unit &unit = sim.units.first();
        link = tcp ? QStringList {"--tcp", unit.address, "--port", unit.port}
                   : QStringList {"--serial", unit.link};
        // The period is part of link, so it stands before the action in each call. A test that
        // passes its own --period puts a second one behind this one.
        link << "--period"
             << "20";
        return true;
    }

    // Each call is a new CLI process on the same simulator, so what one call sets in the unit can
    // be met by the next.
    Cli_result cli(const QStringList &action) { return run_cli(link + action); }

    Sim_process sim;
    QStringList link;
};

// The exact set of keys in the printed record. The order here is free, since the test sorts both
// sides, but a key added to or dropped from the record must be changed here too. A name listed
// twice would fail, as a JSON object gives each key once.
const QStringList record_fields
    = {"adc_temp_text", "current", "head_temp", "ext_temp", "adc_temp", "korvex_name", "frequency",
        "ts", "korvex_sn", "korvex_des", "dcct_sn", "dcct_des", "dcct_model", "alarm_ulim",
        "alarm_llim", "ip", "mask", "gate", "mac", "ip_new", "mask_new", "gate_new", "mac_new",
        "korvex_f_ver", "date", "time", "gain_pos", "gain_neg", "offset", "alarm_active",
        "alarm_on", "alarm_over", "acquiring", "print_on", "save_on", "trigger_in", "trigger_out",
        "password_on", "sd_mounted", "dlog_mode", "acq_type", "cal_on", "error", "sd_mount_error",
        "sd_error", "sd_full", "dcct_fault", "dcct_not_matched", "buffer_overflow", "korvex_ready",
        "pturns", "sd_status", "sd_files", "sd_file_lines", "sd_file_sizes", "sd_listing_complete",
        "sd_listing_cut", "sd_read_complete", "current_a", "head_temp_a", "ext_temp_a", "time_a",
        "adc_temp_a", "current_b", "head_temp_b", "ext_temp_b", "time_b", "adc_temp_b", "fill_b"};

// The requests that info ends with, in the order they are sent. Unlike record_fields, the order
// counts here.
const QByteArrayList read_back
    = {"status:?", "korvex:name:?", "dcct:uid:?", "dcct:sn:?", "dcct:model:?", "korvex:snint:?",
        "korvex:sn:?", "ver:?", "date:?", "time:?", "TS:?", "freq:?", "alarm:ulim:?",
        "alarm:llim:?", "gain:pos:?", "gain:neg:?", "offset:?", "err:?", "get", "ip:?", "mask:?",
        "gate:?", "mac:?", "ip:new:?", "mask:new:?", "gate:new:?", "mac:new:?", "pturns:?", "SD:?"};

// Shared by the tests that must give the same result over both transports; each reads the column
// with QFETCH(bool, tcp).
void add_transport_rows()
{
    QTest::addColumn<bool>("tcp");
    // clang-format off
    QTest::newRow("tcp") << true;
    QTest::newRow("serial") << false;
    // clang-format on
}

} // namespace

class Test_cli : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name plus _data and runs it once for each row,
    // so the two names must be kept in step.
    void info_prints_the_record_data() { add_transport_rows(); }
    void info_prints_the_record();
    void run_performs_commands_in_order_data() { add_transport_rows(); }
    void run_performs_commands_in_order();
    void acquire_writes_every_sample_data();
    void acquire_writes_every_sample();
    void acquire_refused_start();
    void sd_list_and_exact_read_data() { add_transport_rows(); }
    void sd_list_and_exact_read();
    void sd_read_of_missing_file_fails();
    void connection_failures_data();
    void connection_failures();
    void usage_errors_data();
    void usage_errors();
};

void Test_cli::info_prints_the_record()
{
    QFETCH(bool, tcp);
    Cli_unit unit;
    QVERIFY(unit.start(tcp));
    const Cli_result result = unit.cli({"info"});
    QCOMPARE(result.exit_code, 0);
    QJsonParseError error;
    const QJsonObject record = QJsonDocument::fromJson(result.out, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QStringList keys = record.keys();
    QStringList expected = record_fields;
    keys.sort();
    expected.sort();
    QCOMPARE(keys, expected);
    QCOMPARE(record["korvex_name"].toString(), QString("KORVEX-01"));
    QCOMPARE(record["korvex_f_ver"].toString(), QString("2.1.0"));
    QCOMPARE(record["korvex_sn"].toString(), QString("KX240117"));
    QCOMPARE(record["dcct_model"].toString(), QString("5 S24017"));
    QCOMPARE(record["sd_mounted"].toBool(), true);
    QCOMPARE(record["korvex_ready"].toBool(), true);
    QVERIFY(!record["date"].toString().isEmpty());
    const QByteArrayList wire = unit.sim.logged_requests();
    QVERIFY(wire.size() >= read_back.size());
    QCOMPARE(wire.mid(wire.size() - read_back.size()), read_back);
}

void Test_cli::run_performs_commands_in_order()
{
    QFETCH(bool, tcp);
    Cli_unit unit;
    QVERIFY(unit.start(tcp));
    const Cli_result result = unit.cli({"run", "72=CLI unit = 2", "73", "6=500", "5", "2"});
    QCOMPARE(result.exit_code, 0);
    const QJsonObject record = QJsonDocument::fromJson(result.out).object();
    QCOMPARE(record["korvex_name"].toString(), QString("CLI unit = 2"));
    QCOMPARE(record["frequency"].toString(), QString("500"));
    const QByteArrayList wire = unit.sim.logged_requests();
    QCOMPARE(wire.mid(wire.size() - 4),
        (QByteArrayList {"korvex:name:CLI unit = 2", "korvex:name:?", "freq:500", "freq:?"}));
}

void Test_cli::acquire_writes_every_sample_data()
{
    QTest::addColumn<bool>("tcp");
    QTest::addColumn<int>("rate");
    QTest::addColumn<QString>("period");
    // clang-format off
    QTest::newRow("tcp") << true << 1000 << "20";
    QTest::newRow("serial") << false << 1000 << "20";
    // Batches come in right behind the start: the first ones must reach the file too.
    QTest::newRow("tcp 50 kHz, 1 ms period") << true << 50000 << "1";
    // clang-format on
}

void Test_cli::acquire_writes_every_sample()
{
    QFETCH(bool, tcp);
    QFETCH(int, rate);
    QFETCH(QString, period);
    Cli_unit unit;
    QVERIFY(unit.start(tcp));
    QVERIFY(unit.cli({"run", "6=" + QString::number(rate), "54=101"}).exit_code == 0);
    const QString file = unit.sim.temporary_path("samples.tsv");
    const Cli_result result
        = unit.cli({"--period", period, "acquire", "--seconds", "0.5", "--out", file});
    QCOMPARE(result.exit_code, 0);

    QFile samples(file);
    QVERIFY(samples.open(QIODevice::ReadOnly));
    const QByteArrayList lines = samples.readAll().split('\n');
    QCOMPARE(lines.first(), QByteArray("time_s\tcurrent_A\thead_temp\tadc_temp"));
    QVERIFY(lines.last().isEmpty());
    const QByteArrayList rows = lines.mid(1, lines.size() - 2);
    QVERIFY(rows.size() > 100);
    for (int i = 0; i < rows.size(); ++i) {
        const QByteArrayList fields = rows[i].split('\t');
        QCOMPARE(fields.size(), 4);
        // Counter i + 1 at time (i + 1) / rate, the first at 0: none lost, none repeated.
        const double time = fields[0].toDouble();
        QCOMPARE(i == 0 ? (time == 0.0 ? 1LL : -1LL) : std::llround(time * rate), qint64(i + 1));
    }
    QVERIFY(result.err.contains(QByteArray::number(rows.size()) + " samples"));
    QVERIFY(unit.sim.logged_requests().contains("acq:OFF"));
}

void Test_cli::acquire_refused_start()
{
    Cli_unit unit;
    QVERIFY(unit.start(true, {"--nak-all"}));
    const Cli_result result = unit.cli({"acquire", "--seconds", "1"});
    QCOMPARE(result.exit_code, 3);
    QVERIFY(result.err.contains("refused"));
    QVERIFY(result.out.isEmpty());
}

void Test_cli::sd_list_and_exact_read()
{
    QFETCH(bool, tcp);
    Cli_unit unit;
    QVERIFY(unit.start(tcp));
    const QByteArray expected = Sim_process::sd_dump("LOG0002.TXT");
    const Cli_result listing = unit.cli({"sd-list"});
    QCOMPARE(listing.exit_code, 0);
    QVERIFY(listing.out.contains("LOG0002.TXT\t" + QByteArray::number(expected.size()) + "\n"));
    QCOMPARE(listing.out.count('\n'), 4);

    const QString file = unit.sim.temporary_path("copy.txt");
    const Cli_result read = unit.cli({"sd-read", "LOG0002.TXT", "--out", file});
    QCOMPARE(read.exit_code, 0);
    QFile copy(file);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QVERIFY(copy.readAll() == expected);
}

void Test_cli::sd_read_of_missing_file_fails()
{
    Cli_unit unit;
    QVERIFY(unit.start(true));
    const QString file = unit.sim.temporary_path("missing.txt");
    const Cli_result result
        = unit.cli({"--reply-timeout", "300", "sd-read", "NOFILE.TXT", "--out", file});
    QCOMPARE(result.exit_code, 4);
    QVERIFY(!QFile::exists(file));
}

void Test_cli::connection_failures_data()
{
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<bool>("tcp");
    QTest::addColumn<QByteArray>("meaning");
    // clang-format off
    QTest::newRow("silent tcp") << QStringList {"--silent"} << true << QByteArray("Network Error (code 14)");
    QTest::newRow("silent serial") << QStringList {"--silent"} << false << QByteArray("KORVEX is not responding");
    QTest::newRow("dropped tcp")
        << QStringList {"--drop-after-requests", "10"} << true << QByteArray("Network Error (code 14)");
    QTest::newRow("dropped serial")
        << QStringList {"--drop-after-requests", "10"} << false << QByteArray("link closed by the unit");
    // clang-format on
}

void Test_cli::connection_failures()
{
    QFETCH(QStringList, faults);
    QFETCH(bool, tcp);
    QFETCH(QByteArray, meaning);
    Cli_unit unit;
    QVERIFY(unit.start(tcp, faults));
    const Cli_result result = unit.cli({"--reply-timeout", "300", "info"});
    QCOMPARE(result.exit_code, 2);
    QVERIFY2(result.err.contains(meaning), result.err.constData());
    QVERIFY(result.out.isEmpty());
}

void Test_cli::usage_errors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exit_code");
    // clang-format off
    QTest::newRow("no transport") << QStringList {"info"} << 1;
    QTest::newRow("both transports") << QStringList {"--tcp", "127.0.0.1", "--serial", "/dev/null", "info"} << 1;
    QTest::newRow("unknown action") << QStringList {"--tcp", "127.0.0.1", "reboot"} << 1;
    QTest::newRow("bad command number") << QStringList {"--tcp", "127.0.0.1", "run", "x=1"} << 1;
    QTest::newRow("acquire without seconds") << QStringList {"--tcp", "127.0.0.1", "acquire"} << 1;
    // clang-format on
    for (const char *seconds : {"1e300", "inf", "nan", "-1", "0"})
        QTest::newRow(qPrintable(QString("acquire --seconds %1").arg(seconds)))
            << QStringList {"--tcp", "127.0.0.1", "acquire", "--seconds", seconds} << 1;
    // clang-format off
    QTest::newRow("sd-read without out") << QStringList {"--tcp", "127.0.0.1", "sd-read", "A.TXT"} << 1;
    QTest::newRow("refused port") << QStringList {"--tcp", "127.0.59.1", "--port", "1", "info"} << 2;
    QTest::newRow("missing serial port") << QStringList {"--serial", "/nonexistent/korvex", "info"} << 2;
    QTest::newRow("help") << QStringList {"--help"} << 0;
    // clang-format on
}

void Test_cli::usage_errors()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exit_code);
    const Cli_result result = run_cli(arguments);
    QCOMPARE(result.exit_code, exit_code);
    if (exit_code == 2)
        QVERIFY(result.err.contains("Connection Refused") || result.err.contains("Open Error"));
    else if (exit_code == 0)
        QVERIFY(result.out.contains("sd-read NAME --out FILE"));
    else
        QVERIFY(!result.err.isEmpty());
}

QTEST_GUILESS_MAIN(Test_cli)
#include "test_cli.moc"
