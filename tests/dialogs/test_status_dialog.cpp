// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/dialog_status.h"
#include "dialogs/monitor.h"
#include "link/batch_sink.h"
#include "link/dcct_thread.h"
#include "tests/dialogs/sim_unit.h"

#include "tests/support/modal_box_answerer.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "tests/support/event_waits.h"
#include <functional>

namespace {

constexpr int wait_ms = Sim_unit::wait_ms;

// The order matters: form() pairs these names with its texts by position, and checked_indicators()
// reports in this order, so expected lists must follow it. The last name, radioButton_adc_temp,
// carries the text "KORVEX Not Ready".
const QStringList error_indicators = {"radioButton_sd_mount_err", "radioButton_sd_err",
    "radioButton_sd_full", "radioButton_buff_of", "radioButton_head_fault",
    "radioButton_head_match", "radioButton_adc_temp"};
const QStringList alarm_indicators = {"radioButton_alarm_up", "radioButton_alarm_down"};

// A record with the named flags set; korvex_ready is set too unless "not ready" is named.
Dcct_data record_with(const QStringList &flags)
{
    // The map is built once, on the first call. A flag name that isn't in it yields an empty
    // std::function, and calling that throws std::bad_function_call, so a misspelt flag can't pass
    // unnoticed.
    static const QMap<QString, std::function<void(Dcct_data &)>> setters = {
        {"error",
            [](Dcct_data &d) {
                d.error = true;
            }},
        {"sd_mount_error",
            [](Dcct_data &d) {
                d.sd_mount_error = true;
            }},
        {"sd_error",
            [](Dcct_data &d) {
                d.sd_error = true;
            }},
        {"sd_full",
            [](Dcct_data &d) {
                d.sd_full = true;
            }},
        {"buffer_overflow",
            [](Dcct_data &d) {
                d.buffer_overflow = true;
            }},
        {"dcct_fault",
            [](Dcct_data &d) {
                d.dcct_fault = true;
            }},
        {"dcct_not_matched",
            [](Dcct_data &d) {
                d.dcct_not_matched = true;
            }},
        {"not ready",
            [](Dcct_data &d) {
                d.korvex_ready = false;
            }},
        {"alarm_active",
            [](Dcct_data &d) {
                d.alarm_active = true;
            }},
        {"alarm_over",
            [](Dcct_data &d) {
                d.alarm_over = true;
            }},
    };
    Dcct_data data;
    // Ready is set before the flags are applied, so that "not ready" can take it back. Otherwise
    // each record would also light the not-ready indicator.
    data.korvex_ready = true;
    for (const QString &flag : flags)
        setters.value(flag)(data);
    return data;
}

// Gives the names of the checked indicators, errors first and then alarms, in list order rather
// than in the order they were set. Comparing the whole list also catches an indicator that is on
// but should be off.
QStringList checked_indicators(const QDialog &dialog)
{
    QStringList checked;
    for (const QString &name : error_indicators + alarm_indicators) {
        if (dialog.findChild<QRadioButton *>(name)->isChecked())
            checked.append(name);
    }
    return checked;
}

QPushButton *reset_button(const QDialog &dialog)
{
    return dialog.findChild<QPushButton *>("pushButton_reset");
}

// The two clearing requests come before the status query, so the answer to the query shows the
// state after the clearing.
const QByteArrayList reset_requests = {"err:clr", "alarm:CLR", "status:?"};

} // namespace

class Test_status_dialog : public QObject
{
    Q_OBJECT

private slots:
    void form();
    void indicators_data();
    void indicators();
    void clicks_do_not_toggle_an_indicator();
    void reset_button_is_offered_only_when_asked();
    void reset_sends_its_three_requests_in_order();
    void reset_works_again_after_a_reconnection();
    void reset_leaves_a_deleted_thread_alone();
    void status_and_monitor_say_a_lost_link();
    void screenshot();
};

void Test_status_dialog::form()
{
    Dialog_status dialog(nullptr);
    QCOMPARE(dialog.objectName(), QString("Dialog_status"));
    QCOMPARE(dialog.size(), QSize(280, 420));
    QCOMPARE(dialog.minimumSize(), QSize(280, 420));
    QCOMPARE(dialog.maximumSize(), QSize(280, 420));
    QCOMPARE(dialog.windowTitle(), QString("Dialog"));
    QCOMPARE(dialog.findChild<QGroupBox *>("groupBox")->title(), QString("Errors"));
    QCOMPARE(dialog.findChild<QGroupBox *>("groupBox_2")->title(), QString("Alarm"));

    const QStringList texts = {"SD-Card Mount Error", "SD-Card  Error", "SD-Card  Full",
        "Buffer OverFlow", "DCCT-Head Fault", "DCCT Not Matched", "KORVEX Not Ready",
        "Over Limit Alarm", "Under Limit Alarm"};
    const QStringList names = error_indicators + alarm_indicators;
    for (int i = 0; i < names.size(); ++i) {
        auto *indicator = dialog.findChild<QRadioButton *>(names[i]);
        QVERIFY2(indicator, qPrintable(names[i]));
        QCOMPARE(indicator->text(), texts[i]);
        QVERIFY(!indicator->autoExclusive());
    }
    QVERIFY(checked_indicators(dialog).isEmpty());
    QCOMPARE(reset_button(dialog)->text(), QString("Reset"));
    auto *box = dialog.findChild<QDialogButtonBox *>("buttonBox");
    QCOMPARE(box->standardButtons(), QDialogButtonBox::Close);

    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, Event_wait::ms));
    box->button(QDialogButtonBox::Close)->click();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

void Test_status_dialog::indicators_data()
{
    QTest::addColumn<QStringList>("flags");
    QTest::addColumn<QStringList>("checked");
    // clang-format off
    QTest::newRow("all clear") << QStringList {} << QStringList {};
    QTest::newRow("error with SD full and head fault")
        << QStringList {"error", "sd_full", "dcct_fault"}
        << QStringList {"radioButton_sd_full", "radioButton_head_fault"};
    QTest::newRow("error flags without the error bit")
        << QStringList {"sd_full", "sd_mount_error", "sd_error", "buffer_overflow", "dcct_fault", "dcct_not_matched"}
        << QStringList {};
    QTest::newRow("every error") << QStringList {"error", "sd_full", "sd_mount_error", "sd_error",
        "buffer_overflow", "dcct_fault", "dcct_not_matched", "not ready"}
                                 << error_indicators;
    QTest::newRow("not ready alone") << QStringList {"not ready"} << QStringList {"radioButton_adc_temp"};
    QTest::newRow("under limit alarm") << QStringList {"alarm_active"} << QStringList {"radioButton_alarm_down"};
    QTest::newRow("over limit alarm")
        << QStringList {"alarm_active", "alarm_over"} << QStringList {"radioButton_alarm_up"};
    QTest::newRow("over flag without an alarm") << QStringList {"alarm_over"} << QStringList {};
    // clang-format on
}

void Test_status_dialog::indicators()
{
    QFETCH(QStringList, flags);
    QFETCH(QStringList, checked);
    Dialog_status dialog(nullptr);
    // Start from the opposite state so every indicator has to be set by the update.
    for (const QString &name : error_indicators + alarm_indicators)
        dialog.findChild<QRadioButton *>(name)->setChecked(!checked.contains(name));
    Dcct_data data = record_with(flags);
    data.korvex_name = "Line-4";
    dialog.update_data_status_dialog(data);
    QCOMPARE(checked_indicators(dialog), checked);
    QCOMPARE(dialog.windowTitle(), QString("Line-4 Status"));
}

void Test_status_dialog::clicks_do_not_toggle_an_indicator()
{
    Dialog_status dialog(nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, Event_wait::ms));
    dialog.update_data_status_dialog(record_with({"error", "sd_error"}));
    auto *sd_full = dialog.findChild<QRadioButton *>("radioButton_sd_full");
    auto *sd_error = dialog.findChild<QRadioButton *>("radioButton_sd_err");
    // On the indicator itself: a radio button takes clicks only on its circle and text.
    QTest::mouseClick(sd_full, Qt::LeftButton, {}, QPoint(8, sd_full->height() / 2));
    QTest::mouseClick(sd_error, Qt::LeftButton, {}, QPoint(8, sd_error->height() / 2));
    QTest::keyClick(sd_full, Qt::Key_Space);
    QCOMPARE(checked_indicators(dialog), QStringList({"radioButton_sd_err"}));
}

void Test_status_dialog::reset_button_is_offered_only_when_asked()
{
    Dialog_status dialog(nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, Event_wait::ms));
    QVERIFY(reset_button(dialog)->isVisible());
    dialog.hide_reset_button();
    QVERIFY(!reset_button(dialog)->isVisible());
    dialog.hide();
    dialog.show_reset_button();
    dialog.show();
    QVERIFY(reset_button(dialog)->isVisible());
}

void Test_status_dialog::reset_sends_its_three_requests_in_order()
{
    Sim_unit unit;
    QVERIFY(unit.start("127.0.40.1"));
    Dialog_status dialog(unit.thread.get());
    connect(unit.thread.get(), &Dcct_thread::status_updated, &dialog,
        &Dialog_status::update_data_status_dialog, Qt::QueuedConnection);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, Event_wait::ms));
    const int before = unit.sim.logged_requests().size();

    QTest::mouseClick(reset_button(dialog), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(unit.requests_after(before), reset_requests, wait_ms);
    // The status query owes an update, and the indicators follow the unit.
    QTRY_COMPARE_WITH_TIMEOUT(
        dialog.windowTitle(), unit.thread->snapshot().korvex_name + " Status", wait_ms);
    QVERIFY(dialog.windowTitle() != "-");
    QVERIFY(checked_indicators(dialog).isEmpty());
}

void Test_status_dialog::reset_works_again_after_a_reconnection()
{
    Sim_unit unit;
    QVERIFY(unit.start("127.0.40.2"));
    Dialog_status dialog(unit.thread.get());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, Event_wait::ms));
    unit.disconnect();

    // Nothing may wait in the queue for the next connection.
    Modal_box_answerer answerer;
    const int before = unit.sim.logged_requests().size();
    QTest::mouseClick(reset_button(dialog), Qt::LeftButton);
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes[0].title, QString("KORVEX Viewer"));
    QCOMPARE(answerer.boxes[0].text, QString("Connect to KORVEX first"));
    QCOMPARE(answerer.boxes[0].icon, QMessageBox::Warning);
    QCOMPARE(unit.thread->queue_length(), 0);

    QVERIFY(unit.connect());
    const QByteArrayList greeting = unit.requests_after(before);
    QVERIFY2(!greeting.contains("err:clr"), greeting.join(' ').constData());
    const int reconnected = unit.sim.logged_requests().size();
    QTest::mouseClick(reset_button(dialog), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(unit.requests_after(reconnected), reset_requests, wait_ms);
    QCOMPARE(answerer.boxes.size(), 1);
}

void Test_status_dialog::reset_leaves_a_deleted_thread_alone()
{
    auto *thread = new Dcct_thread(Link_address::ethernet("127.0.0.1"), 80);
    Dialog_status dialog(thread);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, Event_wait::ms));
    delete thread;
    Modal_box_answerer answerer;
    QTest::mouseClick(reset_button(dialog), Qt::LeftButton);
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes[0].text, QString("Connect to KORVEX first"));
}

// After a dropped link the thread's record is reset ("KORVEX Not Ready", name "-"): both windows
// keep the unit's last state and say it is disconnected.
void Test_status_dialog::status_and_monitor_say_a_lost_link()
{
    Sim_unit unit;
    QVERIFY(unit.start("127.0.40.7", {"--control", "--head-fault"}));
    Dialog_status status(unit.thread.get());
    Monitor monitor(nullptr);
    // As the window wires them.
    connect(unit.thread.get(), &Dcct_thread::status_updated, &status,
        &Dialog_status::update_data_status_dialog, Qt::QueuedConnection);
    connect(unit.thread.get(), &Dcct_thread::connection_changed, &monitor, &Monitor::link_changed,
        Qt::QueuedConnection);
    connect_sink(unit.thread.get(), &monitor, &monitor);
    status.show();
    monitor.show();
    const QString name = unit.thread->snapshot().korvex_name;
    unit.thread->enqueue_command(Command_id::query_status);
    QTRY_COMPARE_WITH_TIMEOUT(status.windowTitle(), name + " Status", wait_ms);
    QVERIFY(unit.acquire());
    QTRY_COMPARE_WITH_TIMEOUT(monitor.windowTitle(), name + " Monitor", wait_ms);
    const QStringList before = checked_indicators(status);
    QVERIFY(before.contains("radioButton_head_fault"));

    QVERIFY(unit.sim.order("0 close"));
    QTRY_COMPARE_WITH_TIMEOUT(status.windowTitle(), name + " Status - disconnected", wait_ms);
    QTRY_COMPARE_WITH_TIMEOUT(monitor.windowTitle(), name + " Monitor - disconnected", wait_ms);
    QTRY_VERIFY_WITH_TIMEOUT(unit.thread->snapshot().korvex_name == "-", Event_wait::ms);
    QCoreApplication::processEvents();
    QCOMPARE(checked_indicators(status), before);
}

void Test_status_dialog::screenshot()
{
    Dialog_status dialog(nullptr);
    Dcct_data data = record_with({"error", "sd_full", "dcct_fault", "alarm_active", "alarm_over"});
    data.korvex_name = "Line-4";
    dialog.update_data_status_dialog(data);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, Event_wait::ms));
    QTest::qWait(50);
    const QString dir = QStringLiteral(KORVEX_BINARY_DIR "/screenshots");
    QVERIFY(QDir().mkpath(dir));
    QVERIFY(dialog.grab().save(dir + "/status_dialog.png"));
}

QTEST_MAIN(Test_status_dialog)
#include "test_status_dialog.moc"
