// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/new_connection_dialog.h"

#include "tests/support/event_waits.h"
#include <QAccessible>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyleOptionGroupBox>
#include <QtTest>

// The connection dialog: its start state, the address filter, the exclusive choice of link and
// a serial port typed by hand.
class Test_new_connection_dialog : public QObject
{
    Q_OBJECT

private slots:
    void fresh_dialog();
    // Qt Test pairs this with address_typing() by its name and runs that test once for each row
    // added here.
    void address_typing_data();
    void address_typing();
    void group_boxes_are_exclusive();
    void group_boxes_stay_exclusive_whatever_toggles_them();
    void typed_serial_port_is_the_choice();
    void preset_serial_port_that_is_not_listed();

private:
    // The lookup goes by object name and type through the dialog's whole widget tree. It gives
    // null when either differs, and callers use the result unchecked, so these names must stay in
    // step with the form.
    template<typename T>
    static T *child(New_connection_dialog &dialog, const char *name)
    {
        return dialog.findChild<T *>(QString::fromLatin1(name));
    }
    // A checkable group box toggles only when its indicator or title is clicked, so the style is
    // asked where the indicator lies. The box must already be shown and laid out, or the computed
    // point need not match what is on screen.
    static void click_check_box(QGroupBox *box)
    {
        QStyleOptionGroupBox option;
        // Copies the box's rectangle and state, from which the style works out the positions. The
        // sub-controls and title are set by hand because initFrom() knows only what is common to
        // all widgets.
        option.initFrom(box);
        option.subControls = QStyle::SC_GroupBoxCheckBox | QStyle::SC_GroupBoxLabel;
        option.text = box->title();
        const QRect check = box->style()->subControlRect(
            QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxCheckBox, box);
        QTest::mouseClick(box, Qt::LeftButton, {}, check.center());
    }
};

void Test_new_connection_dialog::fresh_dialog()
{
    New_connection_dialog dialog;
    QCOMPARE(dialog.windowTitle(), QString("IP / COM"));
    QVERIFY(dialog.isEthernet());
    QCOMPARE(dialog.ipAddress(), QString("192.168.0.10"));
    QVERIFY(!child<QGroupBox>(dialog, "groupBox_Serial")->isChecked());
    QCOMPARE(child<QComboBox>(dialog, "serialPortInfoListBox")->count(), 0);
    QCOMPARE(dialog.minimumWidth(), 400);
    QCOMPARE(dialog.maximumWidth(), 400);
    QCOMPARE(child<QLineEdit>(dialog, "lineEdit_IP_address")->maxLength(), 15);
}

void Test_new_connection_dialog::address_typing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    // clang-format off
    QTest::newRow("300 refused at the third digit") << "300" << "30";
    QTest::newRow("complete address") << "10.0.0.255" << "10.0.0.255";
    QTest::newRow("leading zeros") << "007.010.199.1" << "007.010.199.1";
    QTest::newRow("partial address kept") << "192.168." << "192.168.";
    QTest::newRow("256 refused") << "10.0.0.256" << "10.0.0.25";
    QTest::newRow("sixteenth character refused") << "100.100.100.1001" << "100.100.100.100";
    // clang-format on
}

void Test_new_connection_dialog::address_typing()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    New_connection_dialog dialog;
    dialog.show();
    QLineEdit *edit = child<QLineEdit>(dialog, "lineEdit_IP_address");
    edit->clear();
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), kept);
}

void Test_new_connection_dialog::group_boxes_are_exclusive()
{
    New_connection_dialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, Event_wait::ms));
    auto *ethernet = child<QGroupBox>(dialog, "groupBox_Ethernet");
    auto *serial = child<QGroupBox>(dialog, "groupBox_Serial");
    click_check_box(serial);
    QVERIFY(serial->isChecked());
    QVERIFY(!ethernet->isChecked());
    QVERIFY(!dialog.isEthernet());
    QVERIFY(!child<QLineEdit>(dialog, "lineEdit_IP_address")->isEnabled());
    click_check_box(ethernet);
    QVERIFY(ethernet->isChecked());
    QVERIFY(!serial->isChecked());
    // Unchecking the checked one checks the other: exactly one stays checked.
    click_check_box(ethernet);
    QVERIFY(!ethernet->isChecked());
    QVERIFY(serial->isChecked());
}

void Test_new_connection_dialog::group_boxes_stay_exclusive_whatever_toggles_them()
{
    New_connection_dialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, Event_wait::ms));
    auto *ethernet = child<QGroupBox>(dialog, "groupBox_Ethernet");
    auto *serial = child<QGroupBox>(dialog, "groupBox_Serial");
    // An assistive client's toggle action, which changes a box without a click.
    auto toggle = [](QGroupBox *box) {
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(box);
        QVERIFY(face && face->actionInterface());
        face->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    };
    toggle(serial);
    QVERIFY(serial->isChecked());
    QVERIFY(!ethernet->isChecked());
    QVERIFY(!dialog.isEthernet());
    toggle(ethernet);
    QVERIFY(ethernet->isChecked());
    QVERIFY(!serial->isChecked());
    toggle(ethernet);
    QVERIFY(!ethernet->isChecked());
    QVERIFY(serial->isChecked());
    // The keyboard and setChecked go the same way.
    serial->setChecked(false);
    QVERIFY(ethernet->isChecked());
    QVERIFY(dialog.isEthernet());
}

void Test_new_connection_dialog::typed_serial_port_is_the_choice()
{
    New_connection_dialog dialog;
    dialog.setConnection(false, {}, {});
    QComboBox *ports = child<QComboBox>(dialog, "serialPortInfoListBox");
    ports->setEditText("/tmp/korvex-sim-0");
    QCOMPARE(dialog.serialPortName(), QString("/tmp/korvex-sim-0"));
    QVERIFY(!dialog.isEthernet());
}

void Test_new_connection_dialog::preset_serial_port_that_is_not_listed()
{
    QTemporaryFile existing;
    QVERIFY(existing.open());
    New_connection_dialog dialog;
    // A port typed by hand earlier (it exists, but the system does not list it) comes back.
    dialog.setConnection(false, {}, existing.fileName());
    QCOMPARE(dialog.serialPortName(), existing.fileName());
    // A port that has gone stays the choice, shown as missing, until another is picked.
    dialog.setConnection(false, {}, "/dev/no-such-port");
    QCOMPARE(dialog.serialPortName(), QString("/dev/no-such-port"));
    QCOMPARE(child<QLabel>(dialog, "label_description")->text(), QString("Missing"));
    dialog.setConnection(true, "10.1.2.3", {});
    QVERIFY(dialog.isEthernet());
    QCOMPARE(dialog.ipAddress(), QString("10.1.2.3"));
}

QTEST_MAIN(Test_new_connection_dialog)
#include "test_new_connection_dialog.moc"
