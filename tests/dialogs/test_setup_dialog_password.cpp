// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/dialog_password.h"
#include "tests/dialogs/setup_dialog_fixture.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {
// Types into the password dialog when it opens and accepts or cancels it.
void answer_password_dialog(const QString &typed, bool accept, bool *opened)
{
    // The button's click blocks in the modal dialog's own event loop, so the answer has to be
    // queued before the click and runs inside that loop. The text and the flag are copied, but
    // "opened" is a pointer and must stay valid until the timer has fired.
    QTimer::singleShot(0, [=] {
        auto *dialog = qobject_cast<Dialog_password *>(QApplication::activeModalWidget());
        // With no password dialog on top, the flag stays false. The reset test relies on this to
        // show that nothing was asked.
        if (!dialog)
            return;
        *opened = true;
        auto *edit = dialog->findChild<QLineEdit *>("lineEdit_password");
        edit->clear();
        QTest::keyClicks(edit, typed);
        if (accept)
            dialog->findChild<QDialogButtonBox *>("buttonBox")
                ->button(QDialogButtonBox::Ok)
                ->click();
        else
            dialog->findChild<QDialogButtonBox *>("buttonBox")
                ->button(QDialogButtonBox::Cancel)
                ->click();
    });
}
} // namespace

// The password button and dialog: the unit decides, the read-back shows what it decided.
class Test_setup_dialog_password : public QObject
{
    Q_OBJECT

private slots:
    void password_dialog_form();
    void set_password_data();
    void set_password();
    void reset_withdraws_the_password();
};

void Test_setup_dialog_password::password_dialog_form()
{
    Dialog_password dialog;
    QCOMPARE(dialog.windowTitle(), QString("KORVEX Viewer - Password"));
    QCOMPARE(dialog.minimumSize(), QSize(280, 80));
    QCOMPARE(dialog.maximumSize(), QSize(280, 80));
    QVERIFY(dialog.findChild<QFormLayout *>("formLayout"));
    auto *label = dialog.findChild<QLabel *>("label");
    QCOMPARE(label->text(), QString("Enter Password:"));
    QCOMPARE(label->font().pointSize(), 10);
    auto *buttons = dialog.findChild<QDialogButtonBox *>("buttonBox");
    QCOMPARE(buttons->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);

    dialog.show();
    auto *edit = dialog.findChild<QLineEdit *>("lineEdit_password");
    QTest::keyClicks(edit, "secret");
    QCOMPARE(dialog.enteredPassword(), QString("secret"));
    // What is on screen is not what was typed.
    QCOMPARE(edit->echoMode(), QLineEdit::Password);
    QVERIFY(!edit->displayText().contains("secret"));
    QVERIFY(!dialog.grab().isNull());

    // The next opening does not offer the last password again.
    dialog.hide();
    dialog.show();
    QCOMPARE(dialog.enteredPassword(), QString());
}

void Test_setup_dialog_password::set_password_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QStringList>("wire");
    QTest::addColumn<bool>("unlocked");

    // clang-format off
    QTest::newRow("right") << "korvex" << true << QStringList {"password:korvex", "status:?"} << true;
    QTest::newRow("wrong") << "guess" << true << QStringList {"password:guess", "status:?"} << false;
    QTest::newRow("empty") << "" << true << QStringList {"password:", "status:?"} << false;
    QTest::newRow("cancelled") << "korvex" << false << QStringList {"status:?"} << false;
    // clang-format on
}

void Test_setup_dialog_password::set_password()
{
    QFETCH(QString, typed);
    QFETCH(bool, accept);
    QFETCH(QStringList, wire);
    QFETCH(bool, unlocked);

    Setup_dialog_fixture unit;
    QVERIFY(unit.connect_unit());
    Setup_dialog *dialog = unit.open_dialog();
    QVERIFY(dialog);
    auto *button = dialog->findChild<QPushButton *>("pushButton_password");
    auto *tabs = dialog->findChild<QTabWidget *>("tabWidget");
    auto *adc = dialog->findChild<QCheckBox *>("checkBox_ACQ_ADC_T");
    QCOMPARE(button->text(), QString("Set Password"));
    QVERIFY(!tabs->isTabEnabled(4));

    unit.mark_wire();
    bool opened = false;
    answer_password_dialog(typed, accept, &opened);
    button->click();
    QVERIFY(opened);
    QVERIFY(unit.wait_for_readback());
    QCOMPARE(unit.wire_since_mark(), wire);
    QCOMPARE(tabs->isTabEnabled(4), unlocked);
    QCOMPARE(!adc->isHidden(), unlocked);
    QCOMPARE(button->text(), unlocked ? QString("Reset Password") : QString("Set Password"));
}

void Test_setup_dialog_password::reset_withdraws_the_password()
{
    Setup_dialog_fixture unit;
    QVERIFY(unit.connect_unit());
    unit.thread->enqueue_command(Command_id::set_password, "korvex");
    QVERIFY(unit.wait_for_idle());
    Setup_dialog *dialog = unit.open_dialog();
    QVERIFY(dialog);
    auto *button = dialog->findChild<QPushButton *>("pushButton_password");
    QCOMPARE(button->text(), QString("Reset Password"));
    QVERIFY(dialog->findChild<QTabWidget *>("tabWidget")->isTabEnabled(4));

    unit.mark_wire();
    bool opened = false;
    answer_password_dialog("korvex", true, &opened);
    button->click();
    QVERIFY(unit.wait_for_readback());
    QVERIFY(!opened);
    QCOMPARE(unit.wire_since_mark(), QStringList({"password:RESET", "status:?"}));
    QCOMPARE(button->text(), QString("Set Password"));
    QVERIFY(!dialog->findChild<QTabWidget *>("tabWidget")->isTabEnabled(4));
    QVERIFY(dialog->findChild<QCheckBox *>("checkBox_ACQ_ADC_T")->isHidden());
}

QTEST_MAIN(Test_setup_dialog_password)
#include "test_setup_dialog_password.moc"
