// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/dialogs/setup_dialog_fixture.h"
#include "tests/dialogs/setup_form_driver.h"
#include "tests/support/modal_box_answerer.h"

#include "tests/support/event_waits.h"
#include <QApplication>
#include <QFocusEvent>
#include <QPushButton>

using Answer = QMessageBox::StandardButton;
// Lets the enum travel in a QVariant, which is how Qt Test stores the "answer" column between
// addColumn() and QFETCH.
Q_DECLARE_METATYPE(QMessageBox::StandardButton)

namespace {
// Compared character by character with the text of the box, so the odd "\n\r" pairs and the spaces
// around them count.
const QString init_question = "This will Initialize the EEPROM. \n\r The actual calibration values "
                              "will be overridden. \n\r Proceed?";
// The queries that follow each press of pushButton_apply_mode. The rows append them to their own
// settings, so a change to the mode read-back is made here once.
const QStringList mode_queries = {"status:?", "freq:?", "TS:?", "SD:?"};
} // namespace

// Every setting action of the setup dialog against the simulated unit: what the operator sets,
// the button, the requests on the wire in order, the boxes it asks, and what a fresh dialog
// then reads back from the unit.
class Test_setup_dialog_actions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qRegisterMetaType<QMessageBox::StandardButton>(); }
    void action_data();
    void action();
    void apply_says_whether_the_unit_took_it_data();
    void apply_says_whether_the_unit_took_it();
    void refused_settings_are_never_taken_data();
    void refused_settings_are_never_taken();
    void closing_asks_before_dropping_edits();
};

void Test_setup_dialog_actions::action_data()
{
    QTest::addColumn<QStringList>("sim_arguments");
    QTest::addColumn<QStringList>("operator_sets");
    QTest::addColumn<QString>("button");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QStringList>("wire");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QStringList>("read_back");

    const QStringList v2;
    const QStringList v1 = {"--firmware", "1.0.4"};
    const Answer ok = QMessageBox::Ok;
    const Answer yes = QMessageBox::Yes;
    const Answer no = QMessageBox::No;
    auto row = [](const char *name, const QStringList &sim, const QStringList &sets,
                   const QString &button, Answer answer, const QStringList &wire,
                   const QStringList &boxes, const QStringList &read_back) {
        QTest::newRow(name) << sim << sets << button << answer << wire << boxes << read_back;
    };

    // clang-format off
    row("name", v2, {"lineEdit_korvex_name=Bench A"}, "pushButton_save_name", ok,
        {"korvex:name:Bench A", "korvex:name:?"}, {}, {"lineEdit_korvex_name=Bench A"});
    row("empty name", v2, {"lineEdit_korvex_name="}, "pushButton_save_name", ok, {"korvex:name:?"},
        {}, {"lineEdit_korvex_name=KORVEX-01"});
    row("date", v2, {"dateEdit_date=2020-12-24"}, "pushButton_apply_date", ok,
        {"date:24.12.2020", "date:?"}, {}, {"dateEdit_date=24/12/2020"});
    row("time", v2, {"timeEdit_time=13:05:09"}, "pushButton_apply_time", ok,
        {"time:13.05.09", "time:?"}, {}, {"timeEdit_time~13:05:"});
    row("logger with saving", v2,
        {"radioButton_datalogger=checked", "checkBox_ACQ_headT=checked",
            "checkBox_ACQ_extT=checked", "spinBox_freq=2.5", "checkBox_save_to_SD=click"},
        "pushButton_apply_mode", ok,
        QStringList {"mode:DLOG", "SD:MOUNT", "save:ON", "acqt:110", "freq:2.5", "TS:100"}
            + mode_queries,
        {}, {"spinBox_freq=2.5", "checkBox_save_to_SD=checked", "radioButton_datalogger=checked"});
    row("scope", v2, {"radioButton_scope=checked", "checkBox_ACQ_extT=unchecked", "spinBox_ts=30"},
        "pushButton_apply_mode", ok,
        QStringList {"mode:OSC", "save:OFF", "acqt:100", "freq:10", "TS:30"} + mode_queries, {},
        {"radioButton_scope=checked", "spinBox_ts=30", "checkBox_ACQ_extT=unchecked"});
    // Ticking and unticking saving asks about the card only at the untick.
    row("unsave and unmount", v2, {"checkBox_save_to_SD=click", "checkBox_save_to_SD=click"},
        "pushButton_apply_mode", yes,
        QStringList {"mode:DLOG", "save:OFF", "SD:UNMOUNT", "acqt:110", "freq:10", "TS:100"}
            + mode_queries,
        {"KORVEX Viewer|Unmount SD-CARD?"},
        {"label_SD_status=Not Mounted", "pushButton_SD_mount_unmount=Mount"});
    row("unsave and keep mounted", v2, {"checkBox_save_to_SD=click", "checkBox_save_to_SD=click"},
        "pushButton_apply_mode", no,
        QStringList {"mode:DLOG", "save:OFF", "acqt:110", "freq:10", "TS:100"} + mode_queries,
        {"KORVEX Viewer|Unmount SD-CARD?"}, {"label_SD_status=Mounted"});
    row("alarm", v2,
        {"checkBox_alarm=checked", "doubleSpinBox_alaMax=10", "doubleSpinBox_alaMin=-10"},
        "pushButton_apply_alarm", ok,
        {"alarm:ON", "alarm:ulim:10", "alarm:llim:-10", "status:?", "alarm:ulim:?", "alarm:llim:?"},
        {},
        {"checkBox_alarm=checked", "doubleSpinBox_alaMax=10.000", "doubleSpinBox_alaMin=-10.000"});
    // The limit the operator sees goes to the unit, not one rounded to six digits.
    row("alarm limits as shown", v2, {"doubleSpinBox_alaMax=1199.999", "doubleSpinBox_alaMin=-0.5"},
        "pushButton_apply_alarm", ok,
        {"alarm:OFF", "alarm:ulim:1199.999", "alarm:llim:-0.5", "status:?", "alarm:ulim:?",
            "alarm:llim:?"},
        {}, {"doubleSpinBox_alaMax=1199.999", "doubleSpinBox_alaMin=-0.500"});
    row("alarm limits equal", v2, {"doubleSpinBox_alaMax=10", "doubleSpinBox_alaMin=10"},
        "pushButton_apply_alarm", ok, {},
        {"KORVEX Viewer|Upper Limit must be greater than Lower Limit"},
        {"doubleSpinBox_alaMax=200.000"});
    row("trigger out", v2, {"checkBox_trig_enable=checked", "radioButton_trg_external=checked"},
        "pushButton_apply_triger", ok, {"trg:OUT", "status:?"}, {},
        {"checkBox_trig_enable=checked", "radioButton_trg_external=checked"});
    row("trigger in", v2, {"checkBox_trig_enable=checked", "radioButton_trg_internal=checked"},
        "pushButton_apply_triger", ok, {"trg:IN", "status:?"}, {},
        {"checkBox_trig_enable=checked", "radioButton_trg_internal=checked"});
    row("trigger off with a radio selected", v2,
        {"checkBox_trig_enable=unchecked", "radioButton_trg_external=checked"},
        "pushButton_apply_triger", ok, {"trg:OFF", "status:?"}, {},
        {"checkBox_trig_enable=unchecked"});
    row("calibration off", v2, {"checkBox_enable_cal=unchecked"}, "pushButton_apply_cal", ok,
        {"cal:OFF", "status:?"}, {}, {"checkBox_enable_cal=unchecked"});
    row("zero offset", v2, {}, "pushButton_zero_offset", ok, {"offset:ZERO", "offset:?"}, {},
        {"doubleSpinBox_offset~0.0013"});
    row("zero offset from acquisition", v2, {}, "pushButton_zero_offset_2", ok,
        {"offset:ZERO", "offset:?"}, {}, {"doubleSpinBox_offset~0.0013"});
    row("gain positive", v2, {"doubleSpinBox_gain_pos=1.5"}, "pushButton_apply_gain_pos", ok,
        {"gain:pos:1.500000", "gain:pos:?"}, {}, {"doubleSpinBox_gain_pos=1.500000"});
    row("gain negative", v2, {"doubleSpinBox_gain_neg=0.75"}, "pushButton_apply_gain_neg", ok,
        {"gain:neg:0.750000", "gain:neg:?"}, {}, {"doubleSpinBox_gain_neg=0.750000"});
    row("calibrate positive", v2,
        {"doubleSpinBox_gain_pos=1.5", "doubleSpinBox_current_ref_pos=100"},
        "pushButton_calibrate_pos", ok, {"scale:pos:100.000000000", "gain:pos:?"}, {},
        {"doubleSpinBox_gain_pos=1.001272"});
    row("calibrate negative", v2, {"doubleSpinBox_current_ref_neg=-100"},
        "pushButton_calibrate_neg", ok, {"scale:neg:-100.000000000", "gain:neg:?"}, {},
        {"doubleSpinBox_gain_neg=1.000843"});
    row("read current", v2, {}, "pushButton_read_curr", ok, {"get", "date:?"}, {}, {});
    row("read current from acquisition", v2, {}, "pushButton_read_curr_2", ok, {"get", "status:?"}, {}, {});
    row("force match", {"--head-not-matched"}, {}, "pushButton_match", ok,
        {"match:force", "err:clr", "err:?"}, {}, {"label_matched=Yes", "label_matched_2=Yes"});
    row("head model", v2, {"comboBox_dcct_model=3", "lineEdit_dcct_model_sn=A1234"},
        "pushButton_apply_dcct_model", ok, {"dcct:model:3 A1234", "dcct:model:?"}, {},
        {"label_dcct_model=HX-300 X A1234", "label_matched=No"});
    row("head model without a row", v2, {"comboBox_dcct_model=-1"}, "pushButton_apply_dcct_model",
        ok, {"dcct:model:-1 S24017", "dcct:model:?"}, {}, {"label_dcct_model=HX-600 X S24017"});
    row("unit description", v2, {"lineEdit_korvex_des=Spare unit"}, "pushButton_apply_korvex_des",
        ok, {"korvex:sn:Spare unit", "korvex:sn:?"}, {}, {"label_korvex_des=Spare unit"});
    row("unit description first generation", v1, {"lineEdit_korvex_des=Spare unit"},
        "pushButton_apply_korvex_des", ok, {"korvex:des:Spare unit", "korvex:des:?"}, {},
        {"label_korvex_des=Spare unit"});
    row("head description", v2, {"lineEdit_dcct_des=Ring head"}, "pushButton_apply_dcct_des", ok,
        {"dcct:sn:Ring head", "dcct:sn:?"}, {}, {"label_dcct_des=Ring head"});
    row("head description first generation", v1, {"lineEdit_dcct_des=Ring head"},
        "pushButton_apply_dcct_des", ok, {"dcct:des:Ring head", "dcct:des:?"}, {},
        {"label_dcct_des=Ring head"});
    row("network", v2,
        {"lineEdit_new_ipAddress=10.0.0.5", "lineEdit_new_subNet=255.255.0.0",
            "lineEdit_new_gateway=10.0.0.1"},
        "pushButton_apply_ip", ok,
        {"ip:10.0.0.5", "mask:255.255.0.0", "gate:10.0.0.1", "ip:new:?", "mask:new:?",
            "gate:new:?"},
        {},
        {"lineEdit_new_ipAddress=10.0.0.5", "lineEdit_new_subNet=255.255.0.0",
            "lineEdit_new_gateway=10.0.0.1", "label_ip_address=127.0.0.1"});
    // Nothing goes out while one field is not a complete address: the unit would keep it.
    row("incomplete address", v2, {"lineEdit_new_ipAddress=10.1."}, "pushButton_apply_ip", ok, {},
        {"KORVEX Viewer|New IP address \"10.1.\" is not a complete IPv4 address (four numbers "
         "0-255 separated by points). Nothing was sent."},
        {"lineEdit_new_ipAddress=192.168.1.100"});
    row("empty gateway", v2, {"lineEdit_new_gateway="}, "pushButton_apply_ip", ok, {},
        {"KORVEX Viewer|New gateway \"\" is empty. Nothing was sent."},
        {"lineEdit_new_gateway=192.168.1.1"});
    row("mask with a gap", v2, {"lineEdit_new_subNet=255.0.255.0"}, "pushButton_apply_ip", ok, {},
        {"KORVEX Viewer|New subnet mask \"255.0.255.0\" is not a subnet mask (its ones must come "
         "first, as in 255.255.255.0). Nothing was sent."},
        {"lineEdit_new_subNet=255.255.255.0"});
    row("mac", v2, {"lineEdit_new_mac_address=02:00:00:00:00:01"}, "pushButton_apply_mac", ok,
        {"mac:02:00:00:00:00:01", "mac:new:?"}, {},
        {"lineEdit_new_mac_address=02:00:00:00:00:01", "label_mac_address=00:1B:C5:0A:30:00"});
    row("primary turns", v2, {"spinBox_pturns=7"}, "pushButton_apply_pturns", ok,
        {"pturns:7", "pturns:?"}, {}, {"spinBox_pturns=7"});
    row("eeprom init", v2, {}, "pushButton_init", yes, {"EINIT", "status:?"},
        {"KORVEX Viewer|" + init_question},
        {"doubleSpinBox_gain_pos=1.000000", "doubleSpinBox_offset=0.000000000"});
    row("eeprom init declined", v2, {}, "pushButton_init", no, {},
        {"KORVEX Viewer|" + init_question}, {"doubleSpinBox_gain_pos=1.001272"});
    // Only typing can leave the grid; the value stays and nothing is sent.
    row("ts off the grid", v2, {"radioButton_scope=checked", "spinBox_ts=type:15"}, "", ok, {},
        {QString("KORVEX Viewer|Sampling Time must be multiple of 10 ") + QChar(0xB5) + "s"}, {});
    // clang-format on
}

void Test_setup_dialog_actions::action()
{
    QFETCH(QStringList, sim_arguments);
    QFETCH(QStringList, operator_sets);
    QFETCH(QString, button);
    QFETCH(Answer, answer);
    QFETCH(QStringList, wire);
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, read_back);

    Setup_dialog_fixture unit;
    QVERIFY(unit.connect_unit(sim_arguments));
    // Unlocked, so the calibration buttons can be pressed.
    unit.thread->enqueue_command(Command_id::set_password, "korvex");
    QVERIFY(unit.wait_for_idle());
    Setup_dialog *dialog = unit.open_dialog();
    QVERIFY(dialog);

    Modal_box_answerer answerer(answer);
    unit.mark_wire();
    for (const QString &assignment : operator_sets)
        QVERIFY2(Setup_form_driver::set(dialog, assignment), qPrintable(assignment));
    const int readbacks = unit.readbacks;
    if (!button.isEmpty()) {
        auto *pressed = dialog->findChild<QPushButton *>(button);
        QVERIFY(pressed);
        QVERIFY(pressed->isEnabled());
        pressed->click();
    }
    if (wire.isEmpty()) {
        QTest::qWait(20 * Setup_dialog_fixture::period_ms);
        QCOMPARE(unit.wire_since_mark(), QStringList());
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(unit.wire_since_mark(), wire, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(unit.readbacks > readbacks, Event_wait::ms);
    }
    QStringList asked;
    for (const Modal_box_answerer::Box &box : answerer.boxes)
        asked.append(box.title + "|" + box.text);
    QCOMPARE(asked, boxes);
    // A hurried Enter answers every question with No.
    for (const Modal_box_answerer::Box &box : answerer.boxes)
        if (box.buttons & QMessageBox::No)
            QCOMPARE(box.default_button, QMessageBox::No);
    // The Ts check: the typed value stays. Enter finished the typing and pressed no button.
    if (button.isEmpty()) {
        auto *ts = dialog->findChild<QSpinBox *>("spinBox_ts");
        QCOMPARE(ts->value(), 15);
        // Focus leaving the box with its value unchanged (another window taking it, say) is no
        // new edit: the warning does not come again.
        QFocusEvent focus_out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(ts, &focus_out);
        QCOMPARE(answerer.boxes.size(), boxes.size());
    }

    // What the unit now holds, read back by a new dialog.
    dialog = unit.open_dialog();
    QVERIFY(dialog);
    COMPARE_SHOWN(dialog, read_back);
}

void Test_setup_dialog_actions::apply_says_whether_the_unit_took_it_data()
{
    QTest::addColumn<QStringList>("operator_sets");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("said");

    // clang-format off
    QTest::newRow("name taken")
        << QStringList {"lineEdit_korvex_name=Bench 9"} << "pushButton_save_name" << "User Name: taken by the unit.";
    // The unit stores at most 64 characters.
    QTest::newRow("name refused")
        << QStringList {"lineEdit_korvex_name=" + QString(70, 'A')} << "pushButton_save_name"
        << "User Name: refused by the unit, which keeps \"KORVEX-01\".";
    QTest::newRow("alarm taken")
        << QStringList {"doubleSpinBox_alaMax=12.5", "doubleSpinBox_alaMin=-3"} << "pushButton_apply_alarm"
        << "Alarm limits: taken by the unit.";
    // This unit takes no blank in a head serial.
    QTest::newRow("head serial refused")
        << QStringList {"comboBox_dcct_model=4", "lineEdit_dcct_model_sn=SN 1234"} << "pushButton_apply_dcct_model"
        << "DCCT Model & Serial Number: refused by the unit, which keeps \"5 S24017\".";
    QTest::newRow("primary turns taken")
        << QStringList {"spinBox_pturns=3"} << "pushButton_apply_pturns" << "Ip-Turns: taken by the unit.";
    // clang-format on
}

void Test_setup_dialog_actions::apply_says_whether_the_unit_took_it()
{
    QFETCH(QStringList, operator_sets);
    QFETCH(QString, button);
    QFETCH(QString, said);
    Setup_dialog_fixture unit;
    QVERIFY(unit.connect_unit());
    unit.thread->enqueue_command(Command_id::set_password, "korvex");
    QVERIFY(unit.wait_for_idle());
    Setup_dialog *dialog = unit.open_dialog();
    QVERIFY(dialog);
    auto *result = dialog->findChild<QLabel *>("label_apply_result");
    QVERIFY(result->text().isEmpty());
    for (const QString &assignment : operator_sets)
        QVERIFY2(Setup_form_driver::set(dialog, assignment), qPrintable(assignment));
    dialog->findChild<QPushButton *>(button)->click();
    QVERIFY(unit.wait_for_readback());
    QCOMPARE(result->text(), said);
}

void Test_setup_dialog_actions::refused_settings_are_never_taken_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("said");
    // Applied as the unit holds them already, so the read-back alone would show them taken.
    // clang-format off
    QTest::newRow("name") << "pushButton_save_name" << "User Name: refused by the unit, which keeps \"KORVEX-01\".";
    QTest::newRow("date") << "pushButton_apply_date" << "System Date: refused by the unit, which keeps %1.";
    QTest::newRow("mode") << "pushButton_apply_mode" << "Operation Mode: refused by the unit, which keeps %1.";
    QTest::newRow("alarm") << "pushButton_apply_alarm" << "Alarm limits: refused by the unit, which keeps %1.";
    QTest::newRow("turns") << "pushButton_apply_pturns" << "Ip-Turns: refused by the unit, which keeps %1.";
    // clang-format on
}

void Test_setup_dialog_actions::refused_settings_are_never_taken()
{
    QFETCH(QString, button);
    QFETCH(QString, said);
    Setup_dialog_fixture unit;
    QVERIFY(unit.connect_unit({"--control"}));
    Setup_dialog *dialog = unit.open_dialog();
    QVERIFY(dialog);
    auto *result = dialog->findChild<QLabel *>("label_apply_result");
    if (button == "pushButton_save_name")
        QVERIFY(Setup_form_driver::set(dialog, "lineEdit_korvex_name=KORVEX-01"));
    QVERIFY(unit.sim.order("0 refuse-settings on"));
    dialog->findChild<QPushButton *>(button)->click();
    QVERIFY(unit.wait_for_readback());
    QVERIFY2(result->text().startsWith(said.section("%1", 0, 0)), qPrintable(result->text()));
    QVERIFY2(!result->text().contains("taken"), qPrintable(result->text()));
}

void Test_setup_dialog_actions::closing_asks_before_dropping_edits()
{
    Setup_dialog_fixture unit;
    QVERIFY(unit.connect_unit());
    Setup_dialog *dialog = unit.open_dialog();
    QVERIFY(dialog);
    auto *close = dialog->findChild<QPushButton *>("pushButton_Close");
    const QString question = "KORVEX Viewer|Some settings were changed but not applied. Close the "
                             "dialog and drop them?";
    auto asked = [](const Modal_box_answerer &answerer) {
        QStringList texts;
        for (const Modal_box_answerer::Box &box : answerer.boxes)
            texts.append(box.title + "|" + box.text);
        return texts;
    };

    QVERIFY(Setup_form_driver::set(dialog, "spinBox_pturns=9"));
    {
        Modal_box_answerer answerer(QMessageBox::No);
        close->click();
        QCOMPARE(asked(answerer), QStringList({question}));
        QCOMPARE(answerer.boxes.first().default_button, QMessageBox::No);
    }
    QVERIFY(dialog->isVisible());

    // Applied: nothing to lose any more.
    dialog->findChild<QPushButton *>("pushButton_apply_pturns")->click();
    QVERIFY(unit.wait_for_readback());
    {
        Modal_box_answerer answerer(QMessageBox::No);
        QVERIFY(Setup_form_driver::set(dialog, "checkBox_alarm=checked"));
        QVERIFY(Setup_form_driver::set(dialog, "checkBox_alarm=unchecked"));
        close->click();
        QVERIFY(answerer.boxes.isEmpty());
    }
    QVERIFY(!dialog->isVisible());

    dialog = unit.open_dialog();
    QVERIFY(dialog);
    QVERIFY(Setup_form_driver::set(dialog, "lineEdit_dcct_des=Spare head"));
    Modal_box_answerer answerer(QMessageBox::Yes);
    dialog->findChild<QPushButton *>("pushButton_Close")->click();
    QCOMPARE(asked(answerer), QStringList({question}));
    QVERIFY(!dialog->isVisible());
}

QTEST_MAIN(Test_setup_dialog_actions)
#include "test_setup_dialog_actions.moc"
