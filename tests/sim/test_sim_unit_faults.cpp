// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/dcct_data.h"
#include "sim/sim_options.h"
#include "sim/unit_interpreter.h"
#include "tests/sim/manual_time.h"

#include <QtTest>

namespace {
// Runs a simulated unit in-process and judges each fault by what a client would read back. A test
// builds a Unit_interpreter from a Unit_config and a Manual_time, then sends command text through
// ask, which joins the pieces of the reply and trims the line end. Flags come from decoded_words,
// which asks for both words afresh, so a Dcct_data taken earlier does not follow later commands.
// Samples need two steps in order: advance the clock, then hand its reading to skip_samples or
// produce_samples.
QByteArray ask(Unit_interpreter &unit, const QByteArray &request)
{
    return unit.handle(request).writes.join().trimmed();
}

// Both words are decoded into one Dcct_data, so a test can check a flag without knowing which word
// carries it.
Dcct_data decoded_words(Unit_interpreter &unit)
{
    Dcct_data data;
    apply_status_word(data, parse_hex_word(QString::fromLatin1(ask(unit, "status:?"))));
    apply_error_word(data, parse_hex_word(QString::fromLatin1(ask(unit, "err:?"))));
    return data;
}

// Everything but the faults keeps its default, so a unit under test differs from a plain one by
// its faults alone.
Unit_config config_with(const Unit_faults &faults)
{
    Unit_config config;
    config.faults = faults;
    return config;
}

// A reply that is no number, such as NAK, turns into 0. Callers therefore check for a size above 0
// before trusting a comparison.
qint64 size_of(Unit_interpreter &unit, const QByteArray &name)
{
    return ask(unit, "SD:SIZE:" + name).toLongLong();
}
} // namespace

// What each fault option does to the unit, seen as the program sees it: the status and error
// words decoded by the link's own readers, and the answers of the affected commands.
class Test_sim_unit_faults : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test fills the rows of a test from the slot of the same name with _data added, and calls
    // the test once per row, so the two names must stay in step.
    void options_data();
    void options();
    void fault_words_data();
    void fault_words();
    void missing_card_cannot_be_mounted();
    void head_not_matched_until_forced();
    void saving_while_acquiring_grows_a_log_file();
    void saving_fails_on_a_card_with_a_write_error();
    void a_full_card_takes_no_log();
};

void Test_sim_unit_faults::options_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("fault");

    // clang-format off
    QTest::newRow("none") << "" << "";
    QTest::newRow("sd missing") << "--sd-missing" << "sd_missing";
    QTest::newRow("sd full") << "--sd-full" << "sd_full";
    QTest::newRow("sd write error") << "--sd-write-error" << "sd_write_error";
    QTest::newRow("head fault") << "--head-fault" << "head_fault";
    QTest::newRow("head not matched") << "--head-not-matched" << "head_not_matched";
    QTest::newRow("alarm on") << "--alarm-on" << "alarm_on";
    // clang-format on
}

void Test_sim_unit_faults::options()
{
    QFETCH(QString, option);
    QFETCH(QString, fault);
    QStringList arguments = {"korvex-sim"};
    if (!option.isEmpty())
        arguments.append(option);
    Sim_options options;
    QCOMPARE(Sim_command_line().parse(arguments, options), Sim_command_line::Outcome::run);
    const Unit_faults &faults = options.unit_faults;
    const QMap<QString, bool> set = {{"sd_missing", faults.sd_missing}, {"sd_full", faults.sd_full},
        {"sd_write_error", faults.sd_write_error}, {"head_fault", faults.head_fault},
        {"head_not_matched", faults.head_not_matched}, {"alarm_on", faults.alarm_on}};
    for (auto it = set.begin(); it != set.end(); ++it)
        QCOMPARE(it.value(), it.key() == fault);
}

void Test_sim_unit_faults::fault_words_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("flag");

    // clang-format off
    QTest::newRow("sd missing") << "sd_missing" << "sd_mount_error";
    QTest::newRow("sd full") << "sd_full" << "sd_full";
    QTest::newRow("head fault") << "head_fault" << "dcct_fault";
    QTest::newRow("head not matched") << "head_not_matched" << "dcct_not_matched";
    QTest::newRow("alarm on") << "alarm_on" << "alarm_active";
    // clang-format on
}

void Test_sim_unit_faults::fault_words()
{
    QFETCH(QString, fault);
    QFETCH(QString, flag);

    Unit_faults faults;
    faults.sd_missing = fault == "sd_missing";
    faults.sd_full = fault == "sd_full";
    faults.head_fault = fault == "head_fault";
    faults.head_not_matched = fault == "head_not_matched";
    faults.alarm_on = fault == "alarm_on";
    Manual_time time;
    Unit_interpreter unit(config_with(faults), time, nullptr);
    const Dcct_data data = decoded_words(unit);

    const QMap<QString, bool> flags = {{"sd_mount_error", data.sd_mount_error},
        {"sd_full", data.sd_full}, {"dcct_fault", data.dcct_fault},
        {"dcct_not_matched", data.dcct_not_matched}, {"alarm_active", data.alarm_active}};
    for (auto it = flags.begin(); it != flags.end(); ++it)
        QCOMPARE(it.value(), it.key() == flag);
    // Every fault but the alarm is an error the unit flags in its status word.
    QCOMPARE(data.error, fault != "alarm_on");
    if (fault == "alarm_on") {
        QVERIFY(data.alarm_on);
        QVERIFY(data.alarm_over);
        QCOMPARE(ask(unit, "alarm:CLR"), QByteArray("ACK"));
        QVERIFY(!decoded_words(unit).alarm_active);
    } else {
        // A standing cause outlives err:clr.
        QCOMPARE(ask(unit, "err:clr"), QByteArray("ACK"));
        QCOMPARE(decoded_words(unit).error, fault != "sd_missing");
    }
}

void Test_sim_unit_faults::missing_card_cannot_be_mounted()
{
    Unit_faults faults;
    faults.sd_missing = true;
    Manual_time time;
    Unit_interpreter unit(config_with(faults), time, nullptr);

    QCOMPARE(ask(unit, "SD:?"), QByteArray("UNMOUNTED"));
    QCOMPARE(ask(unit, "err:clr"), QByteArray("ACK"));
    QCOMPARE(ask(unit, "SD:MOUNT"), QByteArray("NAK"));
    QVERIFY(decoded_words(unit).sd_mount_error);
    QVERIFY(!decoded_words(unit).sd_mounted);
    QCOMPARE(ask(unit, "save:ON"), QByteArray("NAK"));
    QCOMPARE(ask(unit, "SD:LS"), QByteArray("NAK"));
}

void Test_sim_unit_faults::head_not_matched_until_forced()
{
    Unit_faults faults;
    faults.head_not_matched = true;
    Manual_time time;
    Unit_interpreter unit(config_with(faults), time, nullptr);

    QCOMPARE(ask(unit, "match:?"), QByteArray("FALSE"));
    QCOMPARE(ask(unit, "match:force"), QByteArray("ACK"));
    QCOMPARE(ask(unit, "match:?"), QByteArray("TRUE"));
    QVERIFY(!decoded_words(unit).dcct_not_matched);
}

void Test_sim_unit_faults::saving_while_acquiring_grows_a_log_file()
{
    Manual_time time;
    Unit_interpreter unit(Unit_config(), time, nullptr);
    const QByteArrayList before = unit.sd_card().names();
    QCOMPARE(ask(unit, "save:ON"), QByteArray("ACK"));
    QCOMPARE(ask(unit, "acq:ON"), QByteArray("ACK"));

    // Not printing: the samples are only saved.
    time.advance_ms(1000);
    unit.skip_samples(time.monotonic_ns(), false);
    const QByteArrayList names = unit.sd_card().names();
    QCOMPARE(names.size(), before.size() + 1);
    const QByteArray log = names.last();
    QCOMPARE(log, QByteArray("LOG0004.TXT"));
    const qint64 first_size = size_of(unit, log);
    QVERIFY(first_size > 0);
    QCOMPARE(ask(unit, "SD:RM:" + log), QByteArray("NAK")); // being written

    // Printing: what is streamed is saved too.
    QCOMPARE(ask(unit, "print:ON"), QByteArray("ACK"));
    time.advance_ms(1000);
    QByteArray streamed;
    unit.produce_samples(streamed, time.monotonic_ns());
    QVERIFY(!streamed.isEmpty());
    const qint64 second_size = size_of(unit, log);
    QVERIFY(second_size > first_size);
    QCOMPARE(ask(unit, "print:OFF"), QByteArray("ACK"));
    QCOMPARE(ask(unit, "acq:OFF"), QByteArray("ACK"));

    const QByteArray content = unit.sd_card().find(log)->content;
    const QByteArrayList lines = content.split('\n');
    QVERIFY(lines.first().startsWith("# KORVEX DATA LOG LOG0004.TXT\r"));
    QVERIFY(lines.at(1).startsWith("# START 14.03.2025 "));
    QVERIFY(lines.at(1).contains("FREQ 10 HZ CHANNELS CURRENT HEAD EXT"));
    QVERIFY(lines.at(2).startsWith("1 00 "));
    QVERIFY(lines.at(lines.size() - 2).startsWith("# STOP "));
    // 20 samples in the two seconds: one line each, streamed ones included.
    QCOMPARE(content.count("\r\n"), 2 + 20 + 1);
    QVERIFY(content.contains(streamed.split('\r').first() + "\r\n"));

    // The next acquisition gets a log of its own; the finished one can go.
    QCOMPARE(ask(unit, "acq:ON"), QByteArray("ACK"));
    QCOMPARE(unit.sd_card().names().last(), QByteArray("LOG0005.TXT"));
    QCOMPARE(ask(unit, "SD:UNMOUNT"), QByteArray("ACK"));
    QCOMPARE(ask(unit, "acq:OFF"), QByteArray("ACK"));
    QCOMPARE(ask(unit, "SD:MOUNT"), QByteArray("ACK"));
    QCOMPARE(ask(unit, "SD:RM:" + log), QByteArray("ACK"));
}

void Test_sim_unit_faults::saving_fails_on_a_card_with_a_write_error()
{
    Unit_faults faults;
    faults.sd_write_error = true;
    Manual_time time;
    Unit_interpreter unit(config_with(faults), time, nullptr);
    QVERIFY(!decoded_words(unit).sd_error);
    const int files = unit.sd_card().names().size();

    QCOMPARE(ask(unit, "save:ON"), QByteArray("ACK"));
    QCOMPARE(ask(unit, "acq:ON"), QByteArray("ACK"));
    time.advance_ms(500);
    unit.skip_samples(time.monotonic_ns(), false);

    const Dcct_data data = decoded_words(unit);
    QVERIFY(data.error);
    QVERIFY(data.sd_error);
    QCOMPARE(unit.sd_card().names().size(), files);
}

void Test_sim_unit_faults::a_full_card_takes_no_log()
{
    Unit_faults faults;
    faults.sd_full = true;
    Manual_time time;
    Unit_interpreter unit(config_with(faults), time, nullptr);
    const int files = unit.sd_card().names().size();

    QCOMPARE(ask(unit, "save:ON"), QByteArray("ACK"));
    QCOMPARE(ask(unit, "acq:ON"), QByteArray("ACK"));
    time.advance_ms(500);
    unit.skip_samples(time.monotonic_ns(), false);
    QCOMPARE(unit.sd_card().names().size(), files);
    QVERIFY(decoded_words(unit).sd_full);
}

QTEST_GUILESS_MAIN(Test_sim_unit_faults)
#include "test_sim_unit_faults.moc"
