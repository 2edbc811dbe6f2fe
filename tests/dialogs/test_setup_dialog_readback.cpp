// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/dialogs/setup_dialog_fixture.h"
#include "tests/dialogs/setup_form_driver.h"
#include "tests/link/fake_unit.h"
#include "tests/link/scripted_peer.h"
#include "tests/support/modal_box_answerer.h"

#include "tests/support/event_waits.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTimer>

namespace {
// The 29 read-back queries as the unit receives them, by firmware generation.
QStringList refresh_requests(bool first_generation)
{
    // The two firmware generations differ in four queries. The first asks for the serials with sn
    // and the descriptions with des. The later one uses uid (head) and snint (unit) for the
    // serials, and its sn query carries the description instead.
    const QString head_serial = first_generation ? "dcct:sn:?" : "dcct:uid:?";
    const QString head_description = first_generation ? "dcct:des:?" : "dcct:sn:?";
    const QString unit_serial = first_generation ? "korvex:sn:?" : "korvex:snint:?";
    const QString unit_description = first_generation ? "korvex:des:?" : "korvex:sn:?";
    // The order is part of the expectation. The caller compares this list whole with what went
    // over the wire, so a missing, repeated or swapped query fails the test.
    return {"status:?", "korvex:name:?", head_serial, head_description, "dcct:model:?", unit_serial,
        unit_description, "ver:?", "date:?", "time:?", "TS:?", "freq:?", "alarm:ulim:?",
        "alarm:llim:?", "gain:pos:?", "gain:neg:?", "offset:?", "err:?", "get", "ip:?", "mask:?",
        "gate:?", "mac:?", "ip:new:?", "mask:new:?", "gate:new:?", "mac:new:?", "pturns:?", "SD:?"};
}

// Record fields named in a test row, "field=value".
void set_field(Dcct_data &data, const QString &assignment)
{
    // Only the first '=' separates the name from the value, so a value may hold further ones.
    // "dcct_model=3 A1234" gives the field dcct_model and the value "3 A1234".
    const QString field = assignment.section('=', 0, 0);
    const QString value = assignment.section('=', 1);
    // Only the exact text "true" switches a flag on. Any other text, a misspelt one included,
    // reads as false.
    const bool on = value == "true";
    // Both SD lists are split at ';', but names replace the list while sizes are appended to it. A
    // number that does not parse becomes 0, whereas "nan" and "inf" do parse and reach the record
    // as such. An unknown name ends in QFAIL, which marks the test as failed but leaves only this
    // function: the caller goes on with its next field.
    if (field == "dcct_model")
        data.dcct_model = value;
    else if (field == "acq_type")
        data.acq_type = value.toUInt();
    else if (field == "sd_mounted")
        data.sd_mounted = on;
    else if (field == "sd_files")
        data.sd_files = value.split(';');
    else if (field == "sd_file_sizes")
        for (const QString &size : value.split(';'))
            data.sd_file_sizes.append(size.toDouble());
    else if (field == "sd_listing_cut")
        data.sd_listing_cut = on;
    else if (field == "sd_listing_complete")
        data.sd_listing_complete = on;
    else if (field == "sd_status")
        data.sd_status = value;
    else if (field == "trigger_in")
        data.trigger_in = on;
    else if (field == "trigger_out")
        data.trigger_out = on;
    else if (field == "password_on")
        data.password_on = on;
    else if (field == "dlog_mode")
        data.dlog_mode = on;
    else if (field == "ts")
        data.ts = value;
    else if (field == "frequency")
        data.frequency = value;
    else if (field == "alarm_ulim")
        data.alarm_ulim = value;
    else if (field == "alarm_llim")
        data.alarm_llim = value;
    else if (field == "gain_pos")
        data.gain_pos = value;
    else if (field == "current")
        data.current = value.toDouble();
    else if (field == "dcct_not_matched")
        data.dcct_not_matched = on;
    else if (field == "alarm_on")
        data.alarm_on = on;
    else if (field == "pturns")
        data.pturns = value;
    else
        QFAIL(qPrintable("unknown field " + field));
}
} // namespace

class Test_setup_dialog_readback : public QObject
{
    Q_OBJECT

private slots:
    void form_layout();
    void spin_boxes_data();
    void spin_boxes();
    void opening_reads_the_unit_back_data();
    void opening_reads_the_unit_back();
    void readback_of_record_data();
    void readback_of_record();
    void progress_shows_the_real_state();
    void progress_estimate_follows_the_queue();
    void screenshots_of_every_tab();
    void nul_in_unit_texts_keeps_every_field();
    void unanswered_requests_are_said();
};

void Test_setup_dialog_readback::form_layout()
{
    Dcct_thread idle_unit(Link_address::ethernet("127.0.0.1"), 80);
    Setup_dialog dialog(&idle_unit);
    QCOMPARE(dialog.minimumSize(), QSize(750, 727));
    QCOMPARE(dialog.maximumSize(), QSize(750, 727));
    auto *tabs = find_widget<QTabWidget>(&dialog, "tabWidget");
    QVERIFY(tabs);
    QVERIFY(!tabs->tabsClosable());
    QVERIFY(!tabs->isMovable());
    QCOMPARE(tabs->currentIndex(), 0);
    const QStringList titles = {"General", "Acquisition", "I/O Alarm", "SD Card", "Calibration"};
    const QStringList pages = {"tab", "tab_2", "tab_3", "tab_5", "tab_4"};
    QCOMPARE(tabs->count(), 5);
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(tabs->tabText(i), titles.at(i));
        QCOMPARE(tabs->widget(i)->objectName(), pages.at(i));
    }
    // Before any read-back: placeholders, the calibration tab closed, the ADC option hidden.
    QVERIFY(!tabs->isTabEnabled(4));
    QVERIFY(find_widget<QCheckBox>(&dialog, "checkBox_ACQ_ADC_T")->isHidden());
    COMPARE_SHOWN(&dialog,
        (QStringList {"label_dcct_des=-", "label_matched=?", "label_mac_address=hh:hh:hh:hh:hh:hh",
            "pushButton_password=Set Password", "pushButton_SD_mount_unmount=Mount SD",
            "dateEdit_date=11/04/1978", "timeEdit_time=00:00:00",
            "radioButton_trg_internal=checked",
            "comboBox_dcct_model=0:HX-100|HX-150|HX-200|HX-300|HX-400|HX-600|HX-1000",
            "label_ts=Ts [µs]:"}));
    // Limits and trigger direction start disabled, as their boxes are unticked.
    for (const char *name : {"doubleSpinBox_alaMax", "doubleSpinBox_alaMin", "label_23", "label_24",
             "radioButton_trg_internal", "radioButton_trg_external", "spinBox_freq", "spinBox_ts"})
        QVERIFY2(!find_widget<QWidget>(&dialog, name)->isEnabled(), name);
    // The network fields take only what can become an IPv4 address.
    auto *ip = find_widget<QLineEdit>(&dialog, "lineEdit_new_ipAddress");
    QVERIFY(ip->validator());
    QTest::keyClicks(ip, "192.168.300.1x");
    QCOMPARE(ip->text(), QString("192.168.30.1"));
    QVERIFY(!find_widget<QLineEdit>(&dialog, "lineEdit_new_mac_address")->validator());
    // What the unit cannot take is refused while typing, not sent as '?'.
    for (const char *name : {"lineEdit_korvex_name", "lineEdit_korvex_des", "lineEdit_dcct_des",
             "lineEdit_dcct_model_sn"}) {
        auto *edit = find_widget<QLineEdit>(&dialog, name);
        edit->clear();
        // Those of the calibration tab take keys once it is unlocked.
        find_widget<QTabWidget>(&dialog, "tabWidget")->setTabEnabled(4, true);
        auto type_key = [edit](const QString &text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
            QApplication::sendEvent(edit, &press);
        };
        QTest::keyClicks(edit, "Caf");
        type_key(QString::fromUtf8("\u00e9"));
        QTest::keyClicks(edit, " ");
        type_key(QString::fromUtf8("\u00b0"));
        QTest::keyClicks(edit, "C 1");
        QCOMPARE(edit->text(), QString("Caf C 1"));
    }
}

void Test_setup_dialog_readback::spin_boxes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("locale");

    const double big = 1000000000;
    // clang-format off
    QTest::newRow("frequency") << "spinBox_freq" << 1 << 0.1 << 10.0 << 0.1 << "en_GB";
    QTest::newRow("upper limit") << "doubleSpinBox_alaMax" << 3 << -1200.0 << 1200.0 << 100.0 << "";
    QTest::newRow("lower limit") << "doubleSpinBox_alaMin" << 3 << -1200.0 << 1200.0 << -100.0 << "";
    QTest::newRow("current display") << "doubleSpinBox_current_2" << 9 << -big << big << 0.0 << "en_US";
    QTest::newRow("offset") << "doubleSpinBox_offset" << 9 << -big << big << 0.0 << "en_US";
    QTest::newRow("gain pos") << "doubleSpinBox_gain_pos" << 6 << 0.0 << 1000000.0 << 1000.0 << "en_US";
    QTest::newRow("gain neg") << "doubleSpinBox_gain_neg" << 6 << 0.0 << 1000000.0 << 1000.0 << "en_US";
    QTest::newRow("reference pos") << "doubleSpinBox_current_ref_pos" << 9 << 0.0 << 1001.0 << 100.0 << "en_US";
    QTest::newRow("reference neg") << "doubleSpinBox_current_ref_neg" << 9 << -1001.0 << 0.0 << -100.0 << "en_US";
    QTest::newRow("current") << "doubleSpinBox_current" << 9 << -big << big << 0.0 << "en_US";
    // clang-format on
}

void Test_setup_dialog_readback::spin_boxes()
{
    QFETCH(QString, name);
    QFETCH(int, decimals);
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(double, value);
    QFETCH(QString, locale);

    Dcct_thread idle_unit(Link_address::ethernet("127.0.0.1"), 80);
    Setup_dialog dialog(&idle_unit);
    auto *box = dialog.findChild<QDoubleSpinBox *>(name);
    QVERIFY(box);
    QCOMPARE(box->decimals(), decimals);
    QCOMPARE(box->minimum(), minimum);
    QCOMPARE(box->maximum(), maximum);
    QCOMPARE(box->value(), value);
    if (!locale.isEmpty()) {
        QCOMPARE(box->locale().name(), locale);
        // A point and no group separators, whatever the operator's locale.
        box->setValue(maximum);
        QVERIFY(!box->text().contains(','));
    }
}

void Test_setup_dialog_readback::opening_reads_the_unit_back_data()
{
    QTest::addColumn<QString>("firmware");
    // clang-format off
    QTest::newRow("second generation") << "2.1.0";
    QTest::newRow("first generation") << "1.0.4";
    // clang-format on
}

void Test_setup_dialog_readback::opening_reads_the_unit_back()
{
    QFETCH(QString, firmware);
    Setup_dialog_fixture unit;
    QVERIFY(unit.connect_unit({"--firmware", firmware}));
    const QDate today = QDate::currentDate();

    unit.mark_wire();
    unit.thread->status_polling = false;
    Setup_dialog dialog(unit.thread.get(), &unit.window);
    QObject::connect(unit.thread.get(), &Dcct_thread::status_updated, &dialog,
        &Setup_dialog::update_status_conf_dialog, Qt::QueuedConnection);
    bool read_back = false;
    QObject::connect(
        unit.thread.get(), &Dcct_thread::status_updated, &dialog, [&] { read_back = true; },
        Qt::QueuedConnection);
    auto *bar = find_widget<QProgressBar>(&dialog, "progressBar_refresh");
    QVERIFY(!bar->isHidden());
    QCOMPARE(bar->value(), 0);
    dialog.show();
    QCOMPARE(dialog.progress_estimate_ms(), 29 * Setup_dialog_fixture::period_ms);
    QTRY_VERIFY_WITH_TIMEOUT(read_back, 10000);

    QCOMPARE(unit.wire_since_mark(), refresh_requests(firmware.startsWith("1.")));
    QVERIFY(bar->isHidden());
    // The simulated unit 0 as delivered.
    const QString date_shown = QString("dateEdit_date=") + today.toString("dd/MM/yyyy");
    COMPARE_SHOWN(&dialog,
        (QStringList {"lineEdit_korvex_name=KORVEX-01",
            "label_korvex_des=Readout unit, beam line 1",
            "lineEdit_korvex_des=Readout unit, beam line 1", "label_korvex_sn=KX240117",
            "label_korvex_f_ver=" + firmware, "label_dcct_des=HX-600 DCCT head",
            "lineEdit_dcct_des=HX-600 DCCT head", "label_dcct_sn=S24017",
            "label_dcct_model=HX-600 X S24017", "lineEdit_dcct_model_sn=S24017",
            "comboBox_dcct_model=5:HX-100|HX-150|HX-200|HX-300|HX-400|HX-600|HX-1000", date_shown,
            "radioButton_datalogger=checked", "radioButton_scope=unchecked",
            "checkBox_save_to_SD=unchecked", "checkBox_ACQ_headT=checked",
            "checkBox_ACQ_extT=checked", "checkBox_ACQ_ADC_T=unchecked", "spinBox_freq=10.0",
            "spinBox_ts=100", "doubleSpinBox_alaMax=200.000", "doubleSpinBox_alaMin=-200.000",
            "checkBox_alarm=unchecked", "checkBox_trig_enable=unchecked",
            "checkBox_enable_cal=checked", "doubleSpinBox_gain_pos=1.001272",
            "doubleSpinBox_gain_neg=1.000843", "doubleSpinBox_offset=0.001370000",
            "label_matched=Yes", "label_matched_2=Yes", "label_ip_address=127.0.0.1",
            "label_sub_net=255.255.255.0", "label_gateway=192.168.1.1",
            "label_mac_address=00:1B:C5:0A:30:00", "label_mac_address_2=00:1B:C5:0A:30:00",
            "lineEdit_new_ipAddress=192.168.1.100", "lineEdit_new_subNet=255.255.255.0",
            "lineEdit_new_gateway=192.168.1.1", "lineEdit_new_mac_address=00:1B:C5:0A:30:00",
            "spinBox_pturns=1", "pushButton_SD_mount_unmount=Unmount", "label_SD_status=Mounted",
            "comboBox_SD_files=-1:", "pushButton_password=Set Password"}));
    // The current comes from a live reading: some number, not the placeholder.
    QVERIFY(find_widget<QDoubleSpinBox>(&dialog, "doubleSpinBox_current")->value() != 0.0);
    // Data-logger mode: its settings open, the sample time closed.
    QVERIFY(find_widget<QWidget>(&dialog, "spinBox_freq")->isEnabled());
    QVERIFY(!find_widget<QWidget>(&dialog, "spinBox_ts")->isEnabled());
    QVERIFY(!find_widget<QTabWidget>(&dialog, "tabWidget")->isTabEnabled(4));
    QVERIFY(find_widget<QCheckBox>(&dialog, "checkBox_ACQ_ADC_T")->isHidden());
}

void Test_setup_dialog_readback::readback_of_record_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("shown");

    // clang-format off
    QTest::newRow("model code and serial")
        << QStringList {"dcct_model=3 A1234"}
        << QStringList {"label_dcct_model=HX-300 X A1234", "lineEdit_dcct_model_sn=A1234",
               "comboBox_dcct_model=3:HX-100|HX-150|HX-200|HX-300|HX-400|HX-600|HX-1000"};
    QTest::newRow("small head prefix")
        << QStringList {"dcct_model=1 Z9"} << QStringList {"label_dcct_model=HX-150-C XC Z9"};
    QTest::newRow("model placeholder")
        << QStringList {"dcct_model=-"}
        << QStringList {"label_dcct_model=HX-100-C XC ", "lineEdit_dcct_model_sn=",
               "comboBox_dcct_model=0:HX-100|HX-150|HX-200|HX-300|HX-400|HX-600|HX-1000"};
    QTest::newRow("unknown model code")
        << QStringList {"dcct_model=9 Q1"}
        << QStringList {"label_dcct_model=Q1",
               "comboBox_dcct_model=-1:HX-100|HX-150|HX-200|HX-300|HX-400|HX-600|HX-1000"};
    QTest::newRow("serial with a blank")
        << QStringList {"dcct_model=4 SN 1234"}
        << QStringList {"label_dcct_model=HX-400 X SN 1234", "lineEdit_dcct_model_sn=SN 1234",
               "comboBox_dcct_model=4:HX-100|HX-150|HX-200|HX-300|HX-400|HX-600|HX-1000"};
    // Too large for any code: unknown, not the first model.
    QTest::newRow("model code out of range")
        << QStringList {"dcct_model=99999999999 x"}
        << QStringList {"label_dcct_model=x", "lineEdit_dcct_model_sn=x",
               "comboBox_dcct_model=-1:HX-100|HX-150|HX-200|HX-300|HX-400|HX-600|HX-1000"};
    QTest::newRow("head and adc")
        << QStringList {"acq_type=5"}
        << QStringList {"checkBox_ACQ_headT=checked", "checkBox_ACQ_extT=unchecked", "checkBox_ACQ_ADC_T=checked"};
    QTest::newRow("listing")
        << QStringList {"sd_mounted=true", "sd_files=LOG1.TXT;DATA01.txt",
               "sd_file_sizes=2048;12595", "sd_status=Mounted"}
        << QStringList {"comboBox_SD_files=0:LOG1.TXT   Size: 2.0 kB|DATA01.txt   Size: 12.3 kB",
               "label_SD_log=Mounted", "pushButton_SD_mount_unmount=Unmount"};
    // The link kept only the first names of a longer listing: the tab says so.
    QTest::newRow("listing cut")
        << QStringList {"sd_mounted=true", "sd_files=A.TXT;B.TXT", "sd_file_sizes=2048;2048",
               "sd_listing_complete=true", "sd_listing_cut=true"}
        << QStringList {"label_SD_listing=The card holds more files than can be listed: only "
                        "the first 2 are shown."};
    QTest::newRow("listing whole")
        << QStringList {"sd_mounted=true", "sd_files=A.TXT", "sd_file_sizes=2048", "sd_listing_complete=true"}
        << QStringList {"label_SD_listing="};
    QTest::newRow("size unknown")
        << QStringList {"sd_mounted=true", "sd_files=A.TXT;B.TXT;C.TXT", "sd_file_sizes=-1;1024"}
        << QStringList {"comboBox_SD_files=0:A.TXT   Size: ? kB|B.TXT   Size: 1.0 kB|C.TXT   Size: ? kB"};
    QTest::newRow("not mounted") << QStringList {"sd_files=LOG1.TXT", "sd_file_sizes=2048",
        "sd_status=Mounting Fail (Is SD present?)"}
                                 << QStringList {
                                        "comboBox_SD_files=-1:", "label_SD_status=Not Mounted",
                                        "pushButton_SD_mount_unmount=Mount",
                                        "label_SD_log=Mounting Fail (Is SD present?)"};
    QTest::newRow("trigger out") << QStringList {"trigger_out=true"}
                                 << QStringList {"checkBox_trig_enable=checked",
                                        "radioButton_trg_external=checked",
                                        "radioButton_trg_internal=unchecked"};
    QTest::newRow("trigger in")
        << QStringList {"trigger_in=true"}
        << QStringList {"checkBox_trig_enable=checked", "radioButton_trg_internal=checked"};
    QTest::newRow("password on")
        << QStringList {"password_on=true"} << QStringList {"pushButton_password=Reset Password"};
    QTest::newRow("numbers that are not numbers")
        << QStringList {"ts=-", "frequency=0", "alarm_ulim=NAK", "pturns=1e12"}
        << QStringList {"spinBox_ts=10", "spinBox_freq=0.1", "doubleSpinBox_alaMax=0.000", "spinBox_pturns=100"};
    // Not finite: read as any other text that is not a number, not as the box's maximum.
    QTest::newRow("numbers that are not finite")
        << QStringList {"frequency=nan", "ts=inf", "alarm_ulim=1e400", "alarm_llim=-inf",
               "gain_pos=nan", "pturns=inf", "current=nan"}
        << QStringList {"spinBox_freq=0.1", "spinBox_ts=10", "doubleSpinBox_alaMax=0.000",
               "doubleSpinBox_alaMin=0.000", "doubleSpinBox_gain_pos=0.000000", "spinBox_pturns=1",
               "doubleSpinBox_current=0.000000000"};
    QTest::newRow("scope mode")
        << QStringList {"dlog_mode=false"}
        << QStringList {"radioButton_scope=checked", "radioButton_datalogger=unchecked"};
    QTest::newRow("not matched")
        << QStringList {"dcct_not_matched=true"} << QStringList {"label_matched=No", "label_matched_2=No"};
    // clang-format on
}

void Test_setup_dialog_readback::readback_of_record()
{
    QFETCH(QStringList, fields);
    QFETCH(QStringList, shown);

    Dcct_thread idle_unit(Link_address::ethernet("127.0.0.1"), 80);
    QWidget window;
    Setup_dialog dialog(&idle_unit, &window);
    dialog.show();
    Dcct_data data;
    data.dlog_mode = true;
    for (const QString &field : fields)
        set_field(data, field);
    dialog.update_status_conf_dialog(data);
    COMPARE_SHOWN(&dialog, shown);

    // The enabling rules follow what was read back.
    const bool trigger = data.trigger_in || data.trigger_out;
    QCOMPARE(find_widget<QWidget>(&dialog, "radioButton_trg_internal")->isEnabled(), trigger);
    QCOMPARE(find_widget<QWidget>(&dialog, "radioButton_trg_external")->isEnabled(), trigger);
    QCOMPARE(find_widget<QWidget>(&dialog, "doubleSpinBox_alaMax")->isEnabled(), data.alarm_on);
    QCOMPARE(find_widget<QWidget>(&dialog, "spinBox_freq")->isEnabled(), data.dlog_mode);
    QCOMPARE(find_widget<QWidget>(&dialog, "checkBox_save_to_SD")->isEnabled(), data.dlog_mode);
    QCOMPARE(find_widget<QWidget>(&dialog, "spinBox_ts")->isEnabled(), !data.dlog_mode);
    QCOMPARE(find_widget<QTabWidget>(&dialog, "tabWidget")->isTabEnabled(4), data.password_on);
    QCOMPARE(!find_widget<QWidget>(&dialog, "checkBox_ACQ_ADC_T")->isHidden(), data.password_on);
}

// Only an answer fills the bar: a unit that never answers leaves it short of full, and a list
// asked of a card that is not mounted shows no progress at all.
void Test_setup_dialog_readback::progress_shows_the_real_state()
{
    Dcct_thread silent_unit(Link_address::ethernet("127.0.0.1"), 1);
    QWidget window;
    Setup_dialog dialog(&silent_unit, &window);
    dialog.show();
    auto *timer = dialog.findChild<QTimer *>("progressTimer");
    auto *bar = find_widget<QProgressBar>(&dialog, "progressBar_refresh");
    QTRY_VERIFY_WITH_TIMEOUT(!timer->isActive(), Event_wait::ms);
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->value(), 95);

    dialog.update_status_conf_dialog(Dcct_data());
    QVERIFY(bar->isHidden());
    Modal_box_answerer answerer;
    find_widget<QPushButton>(&dialog, "pushButton_SD_list_update")->click();
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes.first().text, QString("SD-Card not Mounted"));
    QVERIFY(bar->isHidden());
}

void Test_setup_dialog_readback::progress_estimate_follows_the_queue()
{
    // Never started: the commands stay queued, as behind a slow unit.
    Dcct_thread idle_unit(Link_address::ethernet("127.0.0.1"), 80);
    QWidget window;
    Setup_dialog dialog(&idle_unit, &window);
    dialog.show();
    auto *timer = dialog.findChild<QTimer *>("progressTimer");
    auto *bar = find_widget<QProgressBar>(&dialog, "progressBar_refresh");
    QCOMPARE(dialog.progress_estimate_ms(), 2320);
    QCOMPARE(timer->interval(), 116);
    QVERIFY(timer->isActive());
    QTRY_VERIFY_WITH_TIMEOUT(bar->value() >= 10, Event_wait::ms);

    find_widget<QPushButton>(&dialog, "pushButton_refresh")->click();
    QCOMPARE(idle_unit.queue_length(), 58);
    QCOMPARE(dialog.progress_estimate_ms(), 4640);
    QCOMPARE(bar->value(), 0);
    QVERIFY(bar->isVisible());

    // A read-back hides the bar; the timer runs the hidden bar up to 100 and stops.
    dialog.update_status_conf_dialog(Dcct_data());
    QVERIFY(bar->isHidden());
    QCOMPARE(bar->value(), 0);
}

void Test_setup_dialog_readback::screenshots_of_every_tab()
{
    Setup_dialog_fixture unit;
    QVERIFY(unit.connect_unit());
    Setup_dialog *dialog = unit.open_dialog();
    QVERIFY(dialog);
    // Unlocked and with the card listed, so every tab shows what it can hold.
    auto *password = find_widget<QPushButton>(dialog, "pushButton_password");
    QTimer::singleShot(0, [] {
        auto *edit = QApplication::activeModalWidget()->findChild<QLineEdit *>("lineEdit_password");
        edit->setText("korvex");
        QMetaObject::invokeMethod(QApplication::activeModalWidget(), "accept");
    });
    password->click();
    QVERIFY(unit.wait_for_readback());
    QCOMPARE(password->text(), QString("Reset Password"));
    find_widget<QPushButton>(dialog, "pushButton_SD_list_update")->click();
    QVERIFY(unit.wait_for_readback());

    const QString folder = QStringLiteral(KORVEX_BINARY_DIR "/screenshots");
    QVERIFY(QDir().mkpath(folder));
    auto *tabs = find_widget<QTabWidget>(dialog, "tabWidget");
    const QStringList names = {"general", "acquisition", "io_alarm", "sd_card", "calibration"};
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        QCoreApplication::processEvents();
        const QString path
            = folder + "/setup_dialog_" + QString::number(i) + "_" + names.at(i) + ".png";
        QVERIFY2(dialog->grab().save(path), qPrintable(path));
    }
}

QTEST_MAIN(Test_setup_dialog_readback)
// A NUL byte inside a reply once cut the read there, line end and all: the reply never ended,
// and the read-back after it was lost.
void Test_setup_dialog_readback::nul_in_unit_texts_keeps_every_field()
{
    Fake_unit script;
    script.otherwise("0\r");
    script.answer("korvex:name:?", QByteArray("Ben\0ch 9\r", 9));
    script.answer("korvex:sn:?", QByteArray("\0\r", 2)); // the serial of this firmware
    script.answer("ip:?", "10.0.0.7\r");
    script.answer("mask:?", "255.255.255.0\r");
    script.answer("gate:?", "10.0.0.1\r");
    Scripted_peer peer(script.script());
    const quint16 port = peer.listen_tcp(QHostAddress(QStringLiteral("127.0.14.1")));
    QVERIFY(port != 0);
    Dcct_thread unit(
        Link_address::ethernet(QStringLiteral("127.0.14.1"), QString::number(port)), 5);
    unit.reply_timeout = 1000;
    unit.start();
    QMainWindow window;
    window.show();
    QTRY_VERIFY_WITH_TIMEOUT(unit.is_connected && unit.all_performed(), Event_wait::ms);
    unit.status_polling = false;
    int readbacks = 0;
    {
        Setup_dialog dialog(&unit, &window);
        QObject::connect(&unit, &Dcct_thread::status_updated, &dialog,
            &Setup_dialog::update_status_conf_dialog, Qt::QueuedConnection);
        QObject::connect(
            &unit, &Dcct_thread::status_updated, &dialog, [&readbacks] { ++readbacks; },
            Qt::QueuedConnection);
        dialog.show();
        QTRY_VERIFY_WITH_TIMEOUT(readbacks > 0, Event_wait::ms);
        QCOMPARE(
            dialog.findChild<QLineEdit *>("lineEdit_korvex_name")->text(), QString("Ben\\x00ch 9"));
        QCOMPARE(dialog.findChild<QLabel *>("label_korvex_des")->text(), QString("\\x00"));
        QCOMPARE(dialog.findChild<QLabel *>("label_ip_address")->text(), QString("10.0.0.7"));
        QCOMPARE(dialog.findChild<QLabel *>("label_sub_net")->text(), QString("255.255.255.0"));
        QCOMPARE(dialog.findChild<QLabel *>("label_gateway")->text(), QString("10.0.0.1"));
        QVERIFY(dialog.findChild<QProgressBar *>("progressBar_refresh")->isHidden());
        QCOMPARE(unit.unanswered_exchanges.load(), 0);
        QObject::disconnect(&unit, nullptr, &dialog, nullptr);
    }
    unit.quit();
    QVERIFY(unit.wait(Event_wait::ms));
}

// The read-back waits a reply time-out for each request the unit leaves unanswered: the bar
// alone sat at 95 % without a word.
void Test_setup_dialog_readback::unanswered_requests_are_said()
{
    Setup_dialog_fixture unit;
    QVERIFY(unit.connect_unit({"--control"}, 500));
    Setup_dialog *dialog = unit.open_dialog();
    QVERIFY(dialog);
    auto *note = dialog->findChild<QLabel *>("label_link_state");
    QVERIFY(note->isHidden());
    // Far beyond the time-out, so these answers count as none; ten of them keep the read-back
    // away for ten time-outs and more, time enough to see the note while it is awaited.
    QVERIFY(unit.sim.order("0 late 5000 10"));
    const int readbacks = unit.readbacks;
    dialog->findChild<QPushButton *>("pushButton_refresh")->click();
    QTRY_VERIFY_WITH_TIMEOUT(note->isVisible(), Event_wait::ms);
    QVERIFY2(unit.readbacks == readbacks, "said only once the read-back had come");
    QVERIFY2(note->text().startsWith("Waiting for the unit: "), qPrintable(note->text()));
    QVERIFY(unit.wait_for_readback());
    QVERIFY2(note->text().startsWith("The unit did not answer "), qPrintable(note->text()));
    QVERIFY(note->isVisible());
    // Answered in full: nothing to say any more.
    QVERIFY(unit.wait_for_idle());
    dialog->findChild<QPushButton *>("pushButton_refresh")->click();
    QVERIFY(unit.wait_for_readback());
    QVERIFY(note->isHidden());
}

#include "test_setup_dialog_readback.moc"
