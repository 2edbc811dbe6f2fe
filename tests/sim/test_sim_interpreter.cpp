// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/dcct_data.h"
#include "sim/sd_files.h"
#include "sim/trigger_line.h"
#include "sim/unit_interpreter.h"
#include "tests/sim/manual_time.h"

#include <QRegularExpression>
#include <QtTest>

namespace {
// Puts the reply together as a client would receive it, losing where one write ends and the next
// begins. Tests about that framing look at reply.writes instead.
QByteArray joined(const Reply &reply)
{
    return reply.writes.join();
}

// Sends one request, given without a line end, and returns the whole answer. Settings stay in the
// unit, so the order of calls within a test matters.
QByteArray ask(Unit_interpreter &unit, const QByteArray &request)
{
    return joined(unit.handle(request));
}

// The other settings keep their defaults, on which many expected replies rest. The firmware
// matters because versions 1 and 2 answer to different names for serials and descriptions.
Unit_config config_for(const QByteArray &firmware)
{
    Unit_config config;
    config.firmware = firmware;
    return config;
}

// Splitting "1 00 0.5\r" gives the line and an empty rest, and the rest is dropped. An empty batch
// gives an empty list. This suits the plain "\r" line end; with "\r\n" the later lines would start
// with a line feed.
QByteArrayList sample_lines(const QByteArray &batch)
{
    QByteArrayList lines = batch.split('\r');
    lines.removeLast(); // what follows the last line end
    return lines;
}
} // namespace

class Test_sim_interpreter : public QObject
{
    Q_OBJECT

private slots:
    void catalogue_data();
    void catalogue();
    void einit_restores_factory_settings();
    void status_word_data();
    void status_word();
    void error_word_follows_head_match_and_overflow();
    void clock_runs_on_from_the_set_time();
    void stream_lines_data();
    void stream_lines();
    void stream_counters_survive_print_off();
    void alarm_marks_samples_data();
    void alarm_marks_samples();
    void trigger_line_starts_waiting_units_together();
    void stream_settings_refused_while_acquiring();
    void line_end_follows_config();
    void sd_listing_framing();
    void sd_file_read_framing();
    void sd_ack_file_ends_in_the_same_write();
    void sd_files_are_clean_of_replies();
};

void Test_sim_interpreter::catalogue_data()
{
    QTest::addColumn<QByteArray>("firmware");
    QTest::addColumn<QByteArrayList>("setup");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QString>("reply"); // regular expression for the whole reply

    const QByteArray v2 = "2.1.0";
    const QByteArray v1 = "1.0.4";
    auto row = [](const char *name, const QByteArray &firmware, const QByteArrayList &setup,
                   const QByteArray &request, const QString &reply) {
        QTest::newRow(name) << firmware << setup << request << reply;
    };
    // clang-format off
    row("greeting", v2, {}, " ", "KORVEX\r");
    row("print off upper case", v2, {}, "PRINT:OFF", "ACK\r");
    row("print on lower case", v2, {}, "print:ON", "ACK\r");
    row("print bad value", v2, {}, "print:maybe", "NAK\r");
    row("status upper case", v2, {}, "STATUS:?", "2074020\r");
    row("status lower case", v2, {}, "status:?", "2074020\r");
    row("version", v2, {}, "ver:?", "ver:2\\.1\\.0\r");
    row("version 1", v1, {}, "ver:?", "ver:1\\.0\\.4\r");
    row("mode", v2, {}, "mode:?", "DLOG\r");
    row("mode set", v2, {"mode:OSC"}, "mode:?", "OSC\r");
    row("mode bad", v2, {}, "mode:FAST", "NAK\r");
    row("frequency", v2, {}, "freq:?", "10\r");
    row("frequency set", v2, {"freq:2.5"}, "freq:?", "2\\.5\r");
    row("frequency bad", v2, {}, "freq:fast", "NAK\r");
    row("frequency in scope mode", v2, {"mode:OSC", "TS:30"}, "freq:?", "33333\\.33333\r");
    row("ts", v2, {}, "TS:?", "100\r");
    row("ts set", v2, {"TS:10"}, "ts:?", "10\r");
    row("ts not integer", v2, {}, "TS:10.5", "NAK\r");
    row("ts too short", v2, {}, "TS:2", "NAK\r");
    row("channels", v2, {}, "acqt:?", "10\r");
    row("channels ext adc", v2, {"acqt:011"}, "acqt:?", "11\r");
    row("channels head only", v2, {"acqt:100"}, "acqt:?", "00\r");
    row("channels adc", v2, {"acqt:001"}, "acqt:?", "01\r");
    row("channels bad", v2, {}, "acqt:12", "NAK\r");
    row("save", v2, {}, "save:?", "OFF\r");
    row("save on", v2, {"save:ON"}, "save:?", "ON\r");
    row("save on unmounted", v2, {"SD:UNMOUNT"}, "save:ON", "NAK\r");
    row("pturns", v2, {}, "pturns:?", "1\r");
    row("pturns set", v2, {"pturns:7"}, "pturns:?", "7\r");
    row("pturns zero", v2, {}, "pturns:0", "NAK\r");
    row("cal", v2, {}, "cal:?", "ON\r");
    row("cal off", v2, {"cal:OFF"}, "cal:?", "OFF\r");
    row("alarm", v2, {}, "alarm:?", "OFF\r");
    row("alarm on", v2, {"alarm:ON"}, "alarm:?", "ON\r");
    row("alarm clear", v2, {}, "alarm:CLR", "ACK\r");
    row("alarm bad", v2, {}, "alarm:LOUD", "NAK\r");
    row("upper limit", v2, {}, "alarm:ulim:?", "200\r");
    row("upper limit set", v2, {"alarm:ulim:150.5"}, "alarm:ulim:?", "150\\.5\r");
    row("lower limit set", v2, {"alarm:llim:-1e-05"}, "alarm:llim:?", "-1e-05\r");
    row("limit bad", v2, {}, "alarm:ulim:high", "NAK\r");
    row("trigger", v2, {}, "trg:?", "OFF\r");
    row("trigger in", v2, {"trg:IN"}, "trg:?", "IN\r");
    row("trigger out", v2, {"trg:out"}, "trg:?", "OUT\r");
    row("trigger bad", v2, {}, "trg:SIDEWAYS", "NAK\r");
    row("error word", v2, {}, "err:?", "0\r");
    row("error clear", v2, {}, "err:clr", "ACK\r");
    row("get", v2, {}, "get", "\\d+(\\.\\d+)?\r");
    row("adc temperature", v2, {}, "gett:adc", "4\\d\\.\\d\\d\r");
    row("date", v2, {}, "date:?", "14\\.03\\.2025\r");
    row("time", v2, {}, "time:?", "10\\.00\\.00\r");
    row("date set", v2, {"date:24.12.2020"}, "date:?", "24\\.12\\.2020\r");
    row("date other format", v2, {}, "date:2020-12-24", "NAK\r");
    row("date impossible", v2, {}, "date:31.02.2020", "NAK\r");
    row("time set", v2, {"time:13.05.09"}, "time:?", "13\\.05\\.09\r");
    row("time impossible", v2, {}, "time:25.00.00", "NAK\r");
    row("name", v2, {}, "korvex:name:?", "KORVEX-01\r");
    row("name set", v2, {"korvex:name:Bench A"}, "korvex:name:?", "Bench A\r");
    row("name empty", v2, {}, "korvex:name:", "NAK\r");
    row("2 unit serial", v2, {}, "korvex:snint:?", "KX240117\r");
    row("2 unit description", v2, {}, "korvex:sn:?", "Readout unit, beam line 1\r");
    row("2 head serial", v2, {}, "dcct:uid:?", "S24017\r");
    row("2 head description", v2, {}, "dcct:sn:?", "HX-600 DCCT head\r");
    row("2 no des query", v2, {}, "korvex:des:?", "NAK\r");
    row("2 no head des query", v2, {}, "dcct:des:?", "NAK\r");
    row("2 unit description set", v2, {"korvex:sn:Spare unit"}, "korvex:sn:?", "Spare unit\r");
    row("2 head description set", v2, {"dcct:sn:Ring head"}, "dcct:sn:?", "Ring head\r");
    row("1 unit serial", v1, {}, "korvex:sn:?", "KX240117\r");
    row("1 unit description", v1, {}, "korvex:des:?", "Readout unit, beam line 1\r");
    row("1 head serial", v1, {}, "dcct:sn:?", "S24017\r");
    row("1 head description", v1, {}, "dcct:des:?", "HX-600 DCCT head\r");
    row("1 no snint", v1, {}, "korvex:snint:?", "NAK\r");
    row("1 no uid", v1, {}, "dcct:uid:?", "NAK\r");
    row("1 unit description set", v1, {"korvex:des:Spare unit"}, "korvex:des:?", "Spare unit\r");
    row("1 head description set", v1, {"dcct:des:Ring head"}, "dcct:des:?", "Ring head\r");
    row("1 serial not settable", v1, {}, "korvex:sn:X1", "NAK\r");
    row("head model", v2, {}, "dcct:model:?", "5 S24017\r");
    row("head model set", v2, {"dcct:model:3 A1234"}, "dcct:model:?", "3 A1234\r");
    row("head model unknown", v2, {}, "dcct:model:9 A1", "NAK\r");
    row("head model no serial", v2, {}, "dcct:model:3", "NAK\r");
    row("match", v2, {}, "match:?", "TRUE\r");
    row("match other head", v2, {"dcct:model:3 A1"}, "match:?", "FALSE\r");
    row("match forced", v2, {"dcct:model:3 A1", "match:force"}, "match:?", "TRUE\r");
    row("offset", v2, {}, "offset:?", "0\\.001370\r");
    row("offset zero", v2, {}, "offset:ZERO", "ACK\r");
    row("gain", v2, {}, "gain:pos:?", "1\\.001272\r");
    row("gain negative", v2, {}, "gain:neg:?", "1\\.000843\r");
    row("gain set", v2, {"gain:pos:1.000000"}, "gain:pos:?", "1\\.000000\r");
    row("gain refused", v2, {}, "gain:neg:-1", "NAK\r");
    row("scale", v2, {"gain:pos:1.5", "scale:pos:100.000000"}, "gain:pos:?", "1\\.001272\r");
    row("scale negative", v2, {"gain:neg:1.5", "scale:neg:-100.000000000"}, "gain:neg:?", "1\\.000843\r");
    row("scale bad", v2, {}, "scale:pos:zero", "NAK\r");
    row("ip in use", v2, {}, "ip:?", "127\\.0\\.0\\.1\r");
    row("mask in use", v2, {}, "mask:?", "255\\.255\\.255\\.0\r");
    row("gateway in use", v2, {}, "gate:?", "192\\.168\\.1\\.1\r");
    row("mac in use", v2, {}, "mac:?", "00:1B:C5:0A:30:00\r");
    row("ip new", v2, {}, "ip:new:?", "192\\.168\\.1\\.100\r");
    row("ip set stores new", v2, {"ip:10.0.0.5"}, "ip:new:?", "10\\.0\\.0\\.5\r");
    row("ip set keeps in use", v2, {"ip:10.0.0.5"}, "ip:?", "127\\.0\\.0\\.1\r");
    row("ip new set", v2, {"ip:new:10.0.0.6"}, "ip:new:?", "10\\.0\\.0\\.6\r");
    row("ip bad", v2, {}, "ip:300.1.1.1", "NAK\r");
    row("mask set", v2, {"mask:255.255.0.0"}, "mask:new:?", "255\\.255\\.0\\.0\r");
    row("gateway set", v2, {"gate:10.0.0.1"}, "gate:new:?", "10\\.0\\.0\\.1\r");
    row("mac set", v2, {"mac:02:00:00:AA:BB:CC"}, "mac:new:?", "02:00:00:AA:BB:CC\r");
    row("mac bad", v2, {}, "mac:02:00", "NAK\r");
    row("password wrong", v2, {}, "password:guess", "NAK\r");
    row("password right", v2, {}, "password:korvex", "ACK\r");
    row("password reset", v2, {"password:korvex"}, "password:RESET", "ACK\r");
    row("sd", v2, {}, "SD:?", "MOUNTED\r");
    row("sd unmount", v2, {"SD:UNMOUNT"}, "SD:?", "UNMOUNTED\r");
    row("sd mount", v2, {"SD:UNMOUNT", "SD:MOUNT"}, "sd:?", "MOUNTED\r");
    row("sd size", v2, {}, "SD:SIZE:LOG0003.TXT", "\\d+\r");
    row("sd size any case", v2, {}, "SD:SIZE:log0003.txt", "\\d+\r");
    row("sd size missing", v2, {}, "SD:SIZE:NOPE.TXT", "NAK\r");
    row("sd size unmounted", v2, {"SD:UNMOUNT"}, "SD:SIZE:LOG0003.TXT", "NAK\r");
    row("sd remove", v2, {}, "SD:RM:LOG0003.TXT", "ACK\r");
    row("sd removed", v2, {"SD:RM:LOG0003.TXT"}, "SD:SIZE:LOG0003.TXT", "NAK\r");
    row("sd remove missing", v2, {}, "SD:RM:NOPE.TXT", "NAK\r");
    row("sd list unmounted", v2, {"SD:UNMOUNT"}, "SD:LS", "NAK\r");
    row("sd read unmounted", v2, {"SD:UNMOUNT"}, "SD:READ:LOG0003.TXT", "NAK\r");
    row("acquisition on", v2, {}, "acq:ON", "ACK\r");
    row("acquisition off", v2, {"acq:ON"}, "acq:OFF", "ACK\r");
    row("acquisition bad", v2, {}, "acq:MAYBE", "NAK\r");
    row("einit", v2, {}, "EINIT", "ACK\r");
    row("unknown", v2, {}, "frobnicate", "NAK\r");
    row("empty", v2, {}, "", "NAK\r");
    row("nul inside", v2, {}, QByteArray("status:?\0x", 10), "NAK\r");
    // clang-format on
}

void Test_sim_interpreter::catalogue()
{
    QFETCH(QByteArray, firmware);
    QFETCH(QByteArrayList, setup);
    QFETCH(QByteArray, request);
    QFETCH(QString, reply);
    Manual_time time;
    Unit_interpreter unit(config_for(firmware), time, nullptr);
    for (const QByteArray &step : setup)
        QCOMPARE(ask(unit, step), QByteArray("ACK\r"));
    const QByteArray answer = ask(unit, request);
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(reply));
    QVERIFY2(pattern.match(QString::fromLatin1(answer)).hasMatch(), answer.constData());
}

void Test_sim_interpreter::einit_restores_factory_settings()
{
    Manual_time time;
    Unit_interpreter unit(config_for("2.1.0"), time, nullptr);
    for (const QByteArray step :
        {"korvex:name:Bench", "pturns:5", "gain:pos:1.2", "mode:OSC", "trg:OUT", "acqt:111"})
        QCOMPARE(ask(unit, step), QByteArray("ACK\r"));
    QCOMPARE(ask(unit, "EINIT"), QByteArray("ACK\r"));
    QCOMPARE(ask(unit, "korvex:name:?"), QByteArray("KORVEX-01\r"));
    QCOMPARE(ask(unit, "pturns:?"), QByteArray("1\r"));
    QCOMPARE(ask(unit, "gain:pos:?"), QByteArray("1.000000\r"));
    QCOMPARE(ask(unit, "offset:?"), QByteArray("0.000000\r"));
    QCOMPARE(ask(unit, "mode:?"), QByteArray("DLOG\r"));
    QCOMPARE(ask(unit, "trg:?"), QByteArray("OFF\r"));
    QCOMPARE(ask(unit, "acqt:?"), QByteArray("10\r"));
    // The card is not part of the settings.
    QVERIFY(ask(unit, "SD:SIZE:LOG0002.TXT").endsWith("\r"));
    QCOMPARE(ask(unit, "SD:?"), QByteArray("MOUNTED\r"));
}

void Test_sim_interpreter::status_word_data()
{
    QTest::addColumn<QByteArrayList>("setup");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("expected");

    // clang-format off
    QTest::newRow("ready") << QByteArrayList {} << "korvex_ready" << QVariant(true);
    QTest::newRow("idle") << QByteArrayList {} << "acquiring" << QVariant(false);
    QTest::newRow("acquiring") << QByteArrayList {"acq:ON"} << "acquiring" << QVariant(true);
    QTest::newRow("dlog") << QByteArrayList {} << "dlog_mode" << QVariant(true);
    QTest::newRow("scope") << QByteArrayList {"mode:OSC"} << "dlog_mode" << QVariant(false);
    QTest::newRow("head and ext") << QByteArrayList {} << "acq_type" << QVariant(6u);
    QTest::newRow("adc") << QByteArrayList {"acqt:001"} << "acq_type" << QVariant(1u);
    QTest::newRow("ext") << QByteArrayList {"acqt:010"} << "acq_type" << QVariant(2u);
    QTest::newRow("all") << QByteArrayList {"acqt:111"} << "acq_type" << QVariant(7u);
    QTest::newRow("printing") << QByteArrayList {"print:ON"} << "print_on" << QVariant(true);
    QTest::newRow("saving") << QByteArrayList {"save:ON"} << "save_on" << QVariant(true);
    QTest::newRow("sd mounted") << QByteArrayList {} << "sd_mounted" << QVariant(true);
    QTest::newRow("sd unmounted") << QByteArrayList {"SD:UNMOUNT"} << "sd_mounted" << QVariant(false);
    QTest::newRow("cal") << QByteArrayList {} << "cal_on" << QVariant(true);
    QTest::newRow("cal off") << QByteArrayList {"cal:OFF"} << "cal_on" << QVariant(false);
    QTest::newRow("password") << QByteArrayList {"password:korvex"} << "password_on" << QVariant(true);
    QTest::newRow("password reset")
        << QByteArrayList {"password:korvex", "password:RESET"} << "password_on" << QVariant(false);
    QTest::newRow("alarm enabled") << QByteArrayList {"alarm:ON"} << "alarm_on" << QVariant(true);
    QTest::newRow("trigger in") << QByteArrayList {"trg:IN"} << "trigger_in" << QVariant(true);
    QTest::newRow("trigger in not out") << QByteArrayList {"trg:IN"} << "trigger_out" << QVariant(false);
    QTest::newRow("trigger out") << QByteArrayList {"trg:OUT"} << "trigger_out" << QVariant(true);
    QTest::newRow("alarm over") << QByteArrayList {"alarm:ulim:0", "alarm:ON"} << "alarm_over" << QVariant(true);
    QTest::newRow("alarm tripped") << QByteArrayList {"alarm:ulim:0", "alarm:ON"} << "alarm_active" << QVariant(true);
    QTest::newRow("alarm under")
        << QByteArrayList {"alarm:ulim:2000", "alarm:llim:1000", "alarm:ON"} << "alarm_over" << QVariant(false);
    QTest::newRow("alarm under tripped")
        << QByteArrayList {"alarm:ulim:2000", "alarm:llim:1000", "alarm:ON"} << "alarm_active" << QVariant(true);
    QTest::newRow("alarm cleared")
        << QByteArrayList {"alarm:ulim:0", "alarm:ON", "alarm:OFF", "alarm:CLR"} << "alarm_active" << QVariant(false);
    QTest::newRow("error") << QByteArrayList {"dcct:model:1 B2"} << "error" << QVariant(true);
    QTest::newRow("no error") << QByteArrayList {} << "error" << QVariant(false);
    // clang-format on
}

void Test_sim_interpreter::status_word()
{
    QFETCH(QByteArrayList, setup);
    QFETCH(QString, field);
    QFETCH(QVariant, expected);
    Manual_time time;
    Unit_interpreter unit(config_for("2.1.0"), time, nullptr);
    for (const QByteArray &step : setup) {
        QCOMPARE(ask(unit, step), QByteArray("ACK\r"));
        unit.watch();
    }
    Dcct_data decoded;
    apply_status_word(
        decoded, parse_hex_word(QString::fromLatin1(ask(unit, "status:?").trimmed())));
    const QVariantMap fields {{"korvex_ready", decoded.korvex_ready},
        {"acquiring", decoded.acquiring}, {"dlog_mode", decoded.dlog_mode},
        {"acq_type", decoded.acq_type}, {"print_on", decoded.print_on},
        {"save_on", decoded.save_on}, {"sd_mounted", decoded.sd_mounted},
        {"cal_on", decoded.cal_on}, {"password_on", decoded.password_on},
        {"alarm_on", decoded.alarm_on}, {"trigger_in", decoded.trigger_in},
        {"trigger_out", decoded.trigger_out}, {"alarm_over", decoded.alarm_over},
        {"alarm_active", decoded.alarm_active}, {"error", decoded.error}};
    QVERIFY(fields.contains(field));
    QCOMPARE(fields.value(field), expected);
}

void Test_sim_interpreter::error_word_follows_head_match_and_overflow()
{
    Manual_time time;
    Unit_interpreter unit(config_for("2.1.0"), time, nullptr);
    QCOMPARE(ask(unit, "dcct:model:2 C3"), QByteArray("ACK\r"));
    Dcct_data decoded;
    apply_error_word(decoded, parse_hex_word(QString::fromLatin1(ask(unit, "err:?").trimmed())));
    QVERIFY(decoded.dcct_not_matched);
    // The condition stays until the head is accepted, whatever err:clr does.
    QCOMPARE(ask(unit, "err:clr"), QByteArray("ACK\r"));
    QCOMPARE(ask(unit, "err:?"), QByteArray("20000\r"));
    QCOMPARE(ask(unit, "match:force"), QByteArray("ACK\r"));
    QCOMPARE(ask(unit, "err:?"), QByteArray("0\r"));

    // A reader that falls behind overflows the unit's buffer: latched until err:clr.
    for (const QByteArray step : {"mode:OSC", "TS:1000", "print:ON", "acq:ON"})
        QCOMPARE(ask(unit, step), QByteArray("ACK\r"));
    time.advance_ms(10);
    unit.skip_samples(time.monotonic_ns(), true);
    QCOMPARE(ask(unit, "err:?"), QByteArray("10000\r"));
    time.advance_ms(1);
    QByteArray batch;
    unit.produce_samples(batch, time.monotonic_ns());
    const QByteArrayList lines = sample_lines(batch);
    QVERIFY(!lines.isEmpty());
    QCOMPARE(lines.first().split(' ').value(1), QByteArray("05"));
    QCOMPARE(ask(unit, "err:clr"), QByteArray("ACK\r"));
    QCOMPARE(ask(unit, "err:?"), QByteArray("0\r"));
}

void Test_sim_interpreter::clock_runs_on_from_the_set_time()
{
    Manual_time time;
    Unit_interpreter unit(config_for("2.1.0"), time, nullptr);
    QCOMPARE(ask(unit, "date:31.12.2020"), QByteArray("ACK\r"));
    QCOMPARE(ask(unit, "time:23.59.30"), QByteArray("ACK\r"));
    time.advance_ms(45000);
    QCOMPARE(ask(unit, "time:?"), QByteArray("00.00.15\r"));
    QCOMPARE(ask(unit, "date:?"), QByteArray("01.01.2021\r"));
}

void Test_sim_interpreter::stream_lines_data()
{
    QTest::addColumn<QByteArrayList>("setup");
    QTest::addColumn<int>("elapsed_ms");
    QTest::addColumn<int>("expected_lines");
    QTest::addColumn<int>("fields");

    // clang-format off
    QTest::newRow("scope 1 kHz current only")
        << QByteArrayList {"mode:OSC", "TS:1000", "acqt:000"} << 1000 << 1000 << 3;
    QTest::newRow("scope 100 kHz all channels")
        << QByteArrayList {"mode:OSC", "TS:10", "acqt:111"} << 100 << 10000 << 6;
    QTest::newRow("logger 10 Hz head and ext") << QByteArrayList {"freq:10", "acqt:110"} << 1000 << 10 << 5;
    QTest::newRow("logger 2.5 Hz adc") << QByteArrayList {"freq:2.5", "acqt:001"} << 2000 << 5 << 4;
    // clang-format on
}

void Test_sim_interpreter::stream_lines()
{
    QFETCH(QByteArrayList, setup);
    QFETCH(int, elapsed_ms);
    QFETCH(int, expected_lines);
    QFETCH(int, fields);
    Manual_time time;
    Unit_interpreter unit(config_for("2.1.0"), time, nullptr);
    for (const QByteArray &step : setup + QByteArrayList {"print:ON", "acq:ON"})
        QCOMPARE(ask(unit, step), QByteArray("ACK\r"));
    QVERIFY(unit.streaming());
    const double rate = ask(unit, "freq:?").trimmed().toDouble();

    // Produced in uneven batches, as the ticks of a busy event loop fall.
    QByteArray stream;
    for (int done = 0; done < elapsed_ms;) {
        const int step = qMin(elapsed_ms - done, 1 + done % 7);
        time.advance_ms(step);
        done += step;
        unit.produce_samples(stream, time.monotonic_ns());
    }
    unit.produce_samples(stream, time.monotonic_ns()); // nothing new is due
    const QByteArrayList lines = sample_lines(stream);
    QCOMPARE(lines.size(), expected_lines);
    for (int i = 0; i < lines.size(); ++i) {
        const QByteArrayList parts = lines[i].split(' ');
        QCOMPARE(parts.size(), fields);
        QCOMPARE(parts[0].toLongLong(), i + 1);
        QCOMPARE(parts[1], QByteArray("00"));
        for (int f = 2; f < fields; ++f) {
            bool ok = false;
            parts[f].toDouble(&ok);
            QVERIFY2(ok, lines[i].constData());
        }
    }
    // Counter over the reported rate is the time since the start.
    QCOMPARE(qRound(expected_lines / rate * 1000), elapsed_ms);
}

void Test_sim_interpreter::stream_counters_survive_print_off()
{
    Manual_time time;
    Unit_interpreter unit(config_for("2.1.0"), time, nullptr);
    for (const QByteArray step : {"mode:OSC", "TS:1000", "print:ON", "acq:ON"})
        QCOMPARE(ask(unit, step), QByteArray("ACK\r"));
    QByteArray batch;
    time.advance_ms(9);
    unit.produce_samples(batch, time.monotonic_ns());
    QCOMPARE(sample_lines(batch).size(), 9);
    QCOMPARE(ask(unit, "print:OFF"), QByteArray("ACK\r"));
    QVERIFY(!unit.streaming());
    time.advance_ms(20);
    unit.skip_samples(time.monotonic_ns(), false);
    QCOMPARE(ask(unit, "print:ON"), QByteArray("ACK\r"));
    time.advance_ms(1);
    batch.clear();
    unit.produce_samples(batch, time.monotonic_ns());
    QCOMPARE(sample_lines(batch), QByteArrayList {sample_lines(batch).value(0)});
    QVERIFY(batch.startsWith("30 "));
    // A new acquisition counts from 1 again.
    QCOMPARE(ask(unit, "acq:OFF"), QByteArray("ACK\r"));
    QCOMPARE(ask(unit, "acq:ON"), QByteArray("ACK\r"));
    batch.clear();
    time.advance_ms(1);
    unit.produce_samples(batch, time.monotonic_ns());
    QVERIFY(batch.startsWith("1 "));
}

void Test_sim_interpreter::alarm_marks_samples_data()
{
    QTest::addColumn<QByteArrayList>("limits");
    QTest::addColumn<QByteArray>("status");
    // clang-format off
    QTest::newRow("over") << QByteArrayList {"alarm:ulim:0"} << QByteArray("C0");
    QTest::newRow("under") << QByteArrayList {"alarm:ulim:2000", "alarm:llim:1000"} << QByteArray("40");
    QTest::newRow("inside") << QByteArrayList {} << QByteArray("00");
    // clang-format on
}

void Test_sim_interpreter::alarm_marks_samples()
{
    QFETCH(QByteArrayList, limits);
    QFETCH(QByteArray, status);
    Manual_time time;
    Unit_interpreter unit(config_for("2.1.0"), time, nullptr);
    for (const QByteArray &step :
        limits + QByteArrayList {"alarm:ON", "mode:OSC", "TS:1000", "print:ON", "acq:ON"})
        QCOMPARE(ask(unit, step), QByteArray("ACK\r"));
    time.advance_ms(3);
    QByteArray batch;
    unit.produce_samples(batch, time.monotonic_ns());
    for (const QByteArray &line : sample_lines(batch))
        QCOMPARE(line.split(' ').value(1), status);
    // Latched until cleared, whatever the current does meanwhile.
    QCOMPARE(ask(unit, "alarm:CLR"), QByteArray("ACK\r"));
    QCOMPARE(ask(unit, "alarm:OFF"), QByteArray("ACK\r"));
    time.advance_ms(1);
    batch.clear();
    unit.produce_samples(batch, time.monotonic_ns());
    QCOMPARE(sample_lines(batch).value(0).split(' ').value(1), QByteArray("00"));
}

void Test_sim_interpreter::trigger_line_starts_waiting_units_together()
{
    Manual_time time;
    Trigger_line line;
    Unit_config follower_config = config_for("2.1.0");
    Unit_config leader_config = follower_config;
    leader_config.index = 1;
    Unit_interpreter follower(follower_config, time, &line);
    Unit_interpreter leader(leader_config, time, &line);
    Unit_interpreter bystander(config_for("2.1.0"), time, nullptr);
    for (Unit_interpreter *unit : {&follower, &leader})
        for (const QByteArray step : {"mode:OSC", "TS:1000", "print:ON"})
            QCOMPARE(ask(*unit, step), QByteArray("ACK\r"));
    QCOMPARE(ask(follower, "trg:IN"), QByteArray("ACK\r"));
    QCOMPARE(ask(leader, "trg:OUT"), QByteArray("ACK\r"));

    QCOMPARE(ask(follower, "acq:ON"), QByteArray("ACK\r"));
    QVERIFY(follower.acquiring());
    QVERIFY(!follower.streaming());
    time.advance_ms(50);
    QByteArray waiting;
    follower.produce_samples(waiting, time.monotonic_ns());
    QVERIFY(waiting.isEmpty());

    QCOMPARE(ask(leader, "acq:ON"), QByteArray("ACK\r"));
    QVERIFY(follower.streaming());
    QVERIFY(leader.streaming());
    time.advance_ms(20);
    QByteArray from_follower;
    QByteArray from_leader;
    follower.produce_samples(from_follower, time.monotonic_ns());
    leader.produce_samples(from_leader, time.monotonic_ns());
    QCOMPARE(sample_lines(from_follower).size(), 20);
    QCOMPARE(sample_lines(from_leader).size(), 20);
    QVERIFY(from_follower.startsWith("1 "));
    QVERIFY(!bystander.acquiring());
}

void Test_sim_interpreter::stream_settings_refused_while_acquiring()
{
    Manual_time time;
    Unit_interpreter unit(config_for("2.1.0"), time, nullptr);
    QCOMPARE(ask(unit, "acq:ON"), QByteArray("ACK\r"));
    for (const QByteArray step : {"mode:OSC", "freq:5", "TS:20", "acqt:111", "trg:OUT", "EINIT"})
        QCOMPARE(ask(unit, step), QByteArray("NAK\r"));
    QCOMPARE(ask(unit, "print:ON"), QByteArray("ACK\r"));
    QCOMPARE(ask(unit, "SD:LS"), QByteArray("NAK\r"));
    QCOMPARE(ask(unit, "acq:OFF"), QByteArray("ACK\r"));
    QCOMPARE(ask(unit, "mode:OSC"), QByteArray("ACK\r"));
}

void Test_sim_interpreter::line_end_follows_config()
{
    Manual_time time;
    Unit_config config = config_for("2.1.0");
    config.line_end = "\r\n";
    Unit_interpreter unit(config, time, nullptr);
    QCOMPARE(ask(unit, " "), QByteArray("KORVEX\r\n"));
    QCOMPARE(ask(unit, "bogus"), QByteArray("NAK\r\n"));
    for (const QByteArray step : {"mode:OSC", "TS:1000", "acqt:000", "print:ON", "acq:ON"})
        QCOMPARE(ask(unit, step), QByteArray("ACK\r\n"));
    time.advance_ms(2);
    QByteArray batch;
    unit.produce_samples(batch, time.monotonic_ns());
    QCOMPARE(batch.count("\r\n"), 2);
    QCOMPARE(batch.count('\r'), 2);
    QCOMPARE(ask(unit, "SD:SIZE:LOG0001.TXT").right(2), QByteArray("\r\n"));
}

void Test_sim_interpreter::sd_listing_framing()
{
    Manual_time time;
    Unit_interpreter unit(config_for("2.1.0"), time, nullptr);
    const QByteArray names = "LOG0001.TXT\r\nLOG0002.TXT\r\nLOG0003.TXT\r\nEVENTS.TXT\r\n";
    // The acknowledgement comes alone after one listing and glued to the
    // last name after the next.
    const Reply first = unit.handle("SD:LS");
    const Reply second = unit.handle("sd:ls");
    for (const Reply &reply : {first, second}) {
        QVERIFY(reply.paced);
        QCOMPARE(joined(reply), names + "ACK\r");
    }
    QCOMPARE(first.writes.size(), 5);
    QCOMPARE(first.writes.last(), QByteArray("ACK\r"));
    QCOMPARE(second.writes.size(), 4);
    QCOMPARE(second.writes.last(), QByteArray("EVENTS.TXT\r\nACK\r"));
    QCOMPARE(ask(unit, "SD:RM:LOG0002.TXT"), QByteArray("ACK\r"));
    QVERIFY(!joined(unit.handle("SD:LS")).contains("LOG0002"));
}

void Test_sim_interpreter::sd_file_read_framing()
{
    Manual_time time;
    Unit_interpreter unit(config_for("2.1.0"), time, nullptr);
    const QByteArray expected = factory_sd_files(false).at(1).content;
    QVERIFY(expected.size() > 4 * 1024 * 1024);
    QCOMPARE(ask(unit, "SD:SIZE:LOG0002.TXT"), QByteArray::number(expected.size()) + "\r");
    bool seen_alone = false;
    bool seen_glued = false;
    for (int round = 0; round < 2; ++round) {
        const Reply reply = unit.handle("SD:READ:LOG0002.TXT");
        QVERIFY(reply.paced);
        QVERIFY(reply.writes.size() > 1000);
        QCOMPARE(joined(reply), expected + "ACK\r");
        for (int i = 0; i + 1 < reply.writes.size(); ++i)
            QVERIFY(reply.writes[i].size() <= 4096);
        seen_alone |= reply.writes.last() == "ACK\r";
        seen_glued |= reply.writes.last().size() > 4 && reply.writes.last().endsWith("ACK\r");
    }
    QVERIFY(seen_alone);
    QVERIFY(seen_glued);
    QCOMPARE(ask(unit, "SD:READ:NOPE.TXT"), QByteArray("NAK\r"));
}

void Test_sim_interpreter::sd_ack_file_ends_in_the_same_write()
{
    Manual_time time;
    Unit_config config = config_for("2.1.0");
    config.sd_ack_file = true;
    Unit_interpreter unit(config, time, nullptr);
    QVERIFY(joined(unit.handle("SD:LS")).contains("ACKLOG.TXT\r\n"));
    for (int round = 0; round < 2; ++round) {
        const Reply reply = unit.handle("SD:READ:ACKLOG.TXT");
        QVERIFY(reply.writes.size() > 1);
        QVERIFY(reply.writes.last().endsWith("ACK\r\nACK\r"));
        QVERIFY(reply.writes.first().contains("BACKUP-ACKNOWLEDGED"));
    }
}

void Test_sim_interpreter::sd_files_are_clean_of_replies()
{
    for (const Sd_file &file : factory_sd_files(false)) {
        QVERIFY2(!file.content.contains("ACK"), file.name.constData());
        QVERIFY2(!file.content.contains("NAK"), file.name.constData());
        QVERIFY(file.content.endsWith("\r\n"));
    }
    // The same bytes every time: tests compare transfers against them.
    QCOMPARE(factory_sd_files(false).at(1).content, factory_sd_files(true).at(1).content);
}

QTEST_GUILESS_MAIN(Test_sim_interpreter)
#include "test_sim_interpreter.moc"
