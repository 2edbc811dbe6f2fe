// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/main_window.h"
#include "dialogs/about_dialog.h"
#include "dialogs/dialog_password.h"
#include "dialogs/new_connection_dialog.h"
#include "dialogs/setup_dialog.h"
#include "link/dcct_thread.h"

#include "tests/app/window_fixture.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QSet>
#include <QTabWidget>
#include <QtTest>

#include "tests/support/event_waits.h"
#include <functional>

// The keyboard in real windows: the menu's shortcuts, Tab through the device
// table and the dialogs, Enter and Escape in the dialogs.
class Test_keyboard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { window_driver::forget_remembered_rows(); }
    void menu_shortcuts_data();
    void menu_shortcuts();
    void menus_have_alt_letters();
    void alt_letter_opens_the_menu();
    void ctrl_q_quits();
    void f1_shows_the_about_box();
    void ctrl_s_saves_the_plot();
    void tab_walks_the_row_buttons_and_skips_empty_cells();
    void connection_dialog_enter_accepts_escape_cancels_data();
    void connection_dialog_enter_accepts_escape_cancels();
    void password_dialog_enter_accepts_escape_cancels();
    void enter_in_a_setup_field_applies_nothing();
    void escape_closes_the_setup_dialog();
    void tab_reaches_every_field_of_every_dialog_data();
    void tab_reaches_every_field_of_every_dialog();
};

namespace {

// Runs answer inside the next modal dialog's own event loop.
void when_modal(const std::function<void(QWidget *)> &answer)
{
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        answer(modal);
    });
    timer->start(10);
}

// What a widget is, for messages.
QString name_of(const QWidget *widget)
{
    // A null widget gives "(none)" and one without an object name gives its class name, so a
    // message is never left blank.
    if (!widget)
        return QStringLiteral("(none)");
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                          : widget->objectName();
}

// Says whether Tab is expected to stop at widget; the dialog test compares the widgets chosen here
// with the stops tab_cycle really makes.
bool takes_tab_focus(const QWidget *widget, const QWidget *top)
{
    // Of a group of radio buttons Tab stops at the checked one; the arrows choose another.
    if (auto *radio = qobject_cast<const QRadioButton *>(widget))
        if (radio->autoExclusive() && !radio->isChecked())
            return false;
    // isVisibleTo leaves out the fields on tab pages that are not in front. The policy is tested
    // as a bit mask: StrongFocus is 11 and contains the bit TabFocus, 1, while ClickFocus is 2 and
    // does not. A widget with a focus proxy hands the focus on, so only its proxy counts as a
    // stop.
    return widget->isVisibleTo(top) && widget->isEnabled()
        && (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !widget->focusProxy();
}

// Presses Tab from the first field until the focus comes back; the stops in order.
QList<QWidget *> tab_cycle(QWidget *top, QWidget *first)
{
    QList<QWidget *> stops;
    // Keys go to the active window; a closed modal dialog leaves none active without a
    // window manager.
    top->activateWindow();
    // If the window never becomes active, the list stays empty and the caller's comparison fails
    // with it, instead of keys being sent to nowhere.
    if (!QTest::qWaitForWindowActive(top, Event_wait::ms))
        return stops;
    first->setFocus(Qt::TabFocusReason);
    // The walk starts only once the focus has really arrived; otherwise the first Tab would leave
    // from some other widget.
    if (!QTest::qWaitFor([first] { return first->hasFocus(); }, 5000))
        return stops;
    stops << first;
    // The limit of 500 key presses ends the walk even when none of the conditions below does, for
    // example if one field kept every Tab to itself.
    for (int i = 0; i < 500; ++i) {
        // Each Tab goes to the widget that has the focus at that moment, not to first, as a user's
        // key would.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *now = QApplication::focusWidget();
        // The regular end is the return to first. Losing the focus or leaving the window ends the
        // walk as well, with the stops made so far.
        if (now == first || !now || !top->isAncestorOf(now))
            break;
        // A date or time field takes Tab from section to section before it lets go.
        if (now == stops.last())
            continue;
        // A stop seen before that is not first means the chain circles without coming back to the
        // start: after A, B, C a move to B ends the walk with A, B, C.
        if (stops.contains(now))
            break;
        stops << now;
    }
    return stops;
}

} // namespace

void Test_keyboard::initTestCase()
{
    window_driver::switch_off_update_checks();
}

void Test_keyboard::menu_shortcuts_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QKeySequence>("keys");
    // clang-format off
    QTest::newRow("quit") << "actionQuit" << QKeySequence(QKeySequence::Quit);
    QTest::newRow("about") << "actionAbout" << QKeySequence(Qt::Key_F1);
    QTest::newRow("open recording") << "actionOpen_Recording" << QKeySequence(QKeySequence::Open);
    // clang-format on
}

void Test_keyboard::menu_shortcuts()
{
    QFETCH(QString, action);
    QFETCH(QKeySequence, keys);
    MainWindow window;
    auto *entry = window.findChild<QAction *>(action);
    QVERIFY(entry);
    QCOMPARE(entry->shortcut(), keys);
    // In the program's menu, where the operator sees the keys beside the entry.
    QVERIFY(window.findChild<QMenu *>("menuFile")->actions().contains(entry));
}

namespace {
// The letter after a single '&', lower case; none when the text has no mnemonic.
QChar alt_letter(const QString &text)
{
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != '&')
            continue;
        if (text.at(i + 1) != '&')
            return text.at(i + 1).toLower();
        ++i;
    }
    return {};
}
} // namespace

// Each menu of the bar and each entry of a menu has a letter of its own.
void Test_keyboard::menus_have_alt_letters()
{
    MainWindow window;
    QSet<QChar> menu_letters;
    for (QAction *menu_action : window.menuBar()->actions()) {
        const QChar letter = alt_letter(menu_action->text());
        QVERIFY2(!letter.isNull(), qPrintable(menu_action->text()));
        QVERIFY2(!menu_letters.contains(letter), qPrintable(menu_action->text()));
        menu_letters.insert(letter);
        QSet<QChar> entry_letters;
        for (QAction *entry : menu_action->menu()->actions()) {
            if (entry->isSeparator())
                continue;
            const QChar entry_letter = alt_letter(entry->text());
            QVERIFY2(!entry_letter.isNull(), qPrintable(entry->text()));
            QVERIFY2(!entry_letters.contains(entry_letter), qPrintable(entry->text()));
            entry_letters.insert(entry_letter);
        }
    }
}

void Test_keyboard::alt_letter_opens_the_menu()
{
    Window_fixture window;
    QVERIFY(window.exposed());
    window.activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(window.isActiveWindow(), Event_wait::ms);
    auto *menu = window.findChild<QMenu *>("menuUnits");
    QTest::keyClick(&window, Qt::Key_U, Qt::AltModifier);
    QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), Event_wait::ms);
    QTest::keyClick(menu, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!menu->isVisible(), Event_wait::ms);
}

void Test_keyboard::ctrl_q_quits()
{
    auto *window = new MainWindow;
    window->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<MainWindow> alive(window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window, Event_wait::ms));
    window->activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(window->isActiveWindow(), Event_wait::ms);
    QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
    // Closed: the program's only window, so the event loop ends with it.
    QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), Event_wait::ms);
}

void Test_keyboard::f1_shows_the_about_box()
{
    Window_fixture window;
    QVERIFY(window.exposed());
    window.activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(window.isActiveWindow(), Event_wait::ms);
    auto *about = window.findChild<AboutDialog *>();
    QVERIFY(about && !about->isVisible());
    QTest::keyClick(&window, Qt::Key_F1);
    QTRY_VERIFY_WITH_TIMEOUT(about->isVisible(), Event_wait::ms);
    // Escape closes it again.
    about->activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(about->isActiveWindow(), Event_wait::ms);
    QTest::keyClick(about, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!about->isVisible(), Event_wait::ms);
}

void Test_keyboard::ctrl_s_saves_the_plot()
{
    Window_fixture window;
    QVERIFY(window.exposed());
    window.activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(window.isActiveWindow(), Event_wait::ms);
    // No trace clicked: the keys save a picture of the plot; the dialog asks where.
    QString asked;
    when_modal([&asked](QWidget *modal) {
        asked = modal->windowTitle();
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(asked, QString("Save Image"), Event_wait::ms);
}

void Test_keyboard::tab_walks_the_row_buttons_and_skips_empty_cells()
{
    Window_fixture window;
    QVERIFY(window.exposed());
    window.activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(window.isActiveWindow(), Event_wait::ms);
    window_driver::add_row(window, {false, QStringLiteral("192.168.100.201")});
    QTRY_COMPARE_WITH_TIMEOUT(window.row_count(), 1, Event_wait::ms);
    window_driver::add_row(window, {false, QStringLiteral("192.168.100.202")});
    QTRY_COMPARE_WITH_TIMEOUT(window.row_count(), 2, Event_wait::ms);

    QTableWidget *table = window_driver::table(window);
    QList<QWidget *> expected;
    for (int row = 0; row <= 2; ++row)
        for (int column = 0; column < table->columnCount(); ++column)
            if (QWidget *cell = table->cellWidget(row, column))
                expected << cell;

    const QList<QWidget *> stops = tab_cycle(&window, expected.first());
    QList<QWidget *> in_table;
    QStringList names;
    for (QWidget *stop : stops) {
        names << name_of(stop)
                + (qobject_cast<QPushButton *>(stop)
                        ? "(" + qobject_cast<QPushButton *>(stop)->text() + ")"
                        : QString());
        // The table itself is no stop: its cells without a button hold nothing to press.
        QVERIFY2(stop != table, qPrintable(names.join(", ")));
        if (table->isAncestorOf(stop))
            in_table << stop;
    }
    // Row by row, left to right, the Add New row last.
    QVERIFY2(in_table == expected, qPrintable(names.join(", ")));
}

void Test_keyboard::connection_dialog_enter_accepts_escape_cancels_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("accepted");
    // clang-format off
    QTest::newRow("enter") << int(Qt::Key_Return) << true;
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << true;
    QTest::newRow("escape") << int(Qt::Key_Escape) << false;
    // clang-format on
}

void Test_keyboard::connection_dialog_enter_accepts_escape_cancels()
{
    QFETCH(int, key);
    QFETCH(bool, accepted);
    Window_fixture window;
    QVERIFY(window.exposed());
    bool answered = false;
    when_modal([&](QWidget *dialog) {
        auto *address = dialog->findChild<QLineEdit *>("lineEdit_IP_address");
        address->setFocus(Qt::TabFocusReason);
        address->selectAll();
        QTest::keyClicks(address, "192.168.100.209");
        QTest::keyClick(address, Qt::Key(key));
        answered = true;
    });
    window_driver::button(window, 0, Column::address)->click();
    QVERIFY(answered);
    // An accepted dialog makes the row with the address; a cancelled one makes none.
    QCOMPARE(window.row_count(), accepted ? 1 : 0);
    QCOMPARE(window_driver::button(window, 0, Column::address)->text(),
        accepted ? QString("192.168.100.209") : QString("Add New"));
}

void Test_keyboard::password_dialog_enter_accepts_escape_cancels()
{
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        Dialog_password dialog;
        int result = -1;
        when_modal([&](QWidget *modal) {
            QWidget *field = modal->focusWidget() ? modal->focusWidget() : modal;
            QTest::keyClicks(field, "secret");
            QTest::keyClick(field, key);
        });
        result = dialog.exec();
        QCOMPARE(result, key == Qt::Key_Return ? int(QDialog::Accepted) : int(QDialog::Rejected));
    }
}

void Test_keyboard::enter_in_a_setup_field_applies_nothing()
{
    Dcct_thread unit(Link_address::ethernet(QStringLiteral("127.0.0.1")), 80);
    Setup_dialog dialog(&unit);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, Event_wait::ms));
    QStringList clicked;
    for (QPushButton *button : dialog.findChildren<QPushButton *>())
        connect(button, &QPushButton::clicked, this,
            [&clicked, button] { clicked << name_of(button); });
    int pressed = 0;
    for (QWidget *field : dialog.findChildren<QWidget *>()) {
        const bool is_field = qobject_cast<QLineEdit *>(field)
            || qobject_cast<QAbstractSpinBox *>(field) || qobject_cast<QComboBox *>(field);
        if (!is_field || !field->isVisible() || !field->isEnabled() || field->focusProxy())
            continue;
        field->setFocus(Qt::TabFocusReason);
        QTest::keyClick(field, Qt::Key_Return);
        ++pressed;
    }
    QVERIFY(pressed > 0);
    // A setting goes to the unit only by its own Apply button, never by Enter in a field.
    QVERIFY2(clicked.isEmpty(), qPrintable(clicked.join(", ")));
    QVERIFY(dialog.isVisible());
}

void Test_keyboard::escape_closes_the_setup_dialog()
{
    Dcct_thread unit(Link_address::ethernet(QStringLiteral("127.0.0.1")), 80);
    Setup_dialog dialog(&unit);
    when_modal([](QWidget *modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
}

void Test_keyboard::tab_reaches_every_field_of_every_dialog_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name : {"connection", "password", "setup"})
        QTest::newRow(name) << QString(name);
}

void Test_keyboard::tab_reaches_every_field_of_every_dialog()
{
    QFETCH(QString, name);
    Dcct_thread unit(Link_address::ethernet(QStringLiteral("127.0.0.1")), 80);
    QScopedPointer<QDialog> dialog;
    if (name == "connection")
        dialog.reset(new New_connection_dialog);
    else if (name == "password")
        dialog.reset(new Dialog_password);
    else
        dialog.reset(new Setup_dialog(&unit));
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.data(), Event_wait::ms));
    dialog->activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(dialog->isActiveWindow(), Event_wait::ms);

    QList<QTabWidget *> tab_widgets = dialog->findChildren<QTabWidget *>();
    const int pages = tab_widgets.isEmpty() ? 1 : tab_widgets.first()->count();
    for (int page = 0; page < pages; ++page) {
        if (!tab_widgets.isEmpty())
            tab_widgets.first()->setCurrentIndex(page);
        QCoreApplication::processEvents();
        QList<QWidget *> fields;
        for (QWidget *widget : dialog->findChildren<QWidget *>())
            if (takes_tab_focus(widget, dialog.data()))
                fields << widget;
        QVERIFY(!fields.isEmpty());
        // From the first field in the focus chain.
        QWidget *first = dialog->nextInFocusChain();
        while (!fields.contains(first))
            first = first->nextInFocusChain();
        const QList<QWidget *> stops = tab_cycle(dialog.data(), first);
        QStringList missing;
        for (QWidget *field : fields)
            if (!stops.contains(field))
                missing << name_of(field);
        QVERIFY2(missing.isEmpty(),
            qPrintable(
                QStringLiteral("page %1: Tab never reaches %2").arg(page).arg(missing.join(", "))));
    }
}

QTEST_MAIN(Test_keyboard)
#include "test_keyboard.moc"
