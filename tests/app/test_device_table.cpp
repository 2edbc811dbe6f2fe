// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/app/window_fixture.h"

#include "tests/link/sim_process.h"
#include "tests/support/modal_box_answerer.h"

#include "tests/support/event_waits.h"
#include <QAccessible>
#include <QStatusBar>
#include <QtTest>

using namespace window_driver;

// Rows of the device table against the real simulated unit: adding, connecting over loopback
// TCP and a pseudo-terminal, what the cells and faces show, errors, address change, removal.
class Test_device_table : public QObject
{
    Q_OBJECT

private slots:
    // A failed check in here makes Qt Test skip the test functions, so none of them runs without
    // the simulator.
    void initTestCase();
    // Qt Test calls this before each test function and again for each data row. The tests count
    // rows from an empty table, so a row carried over from an earlier window would shift their
    // indexes.
    void init() { forget_remembered_rows(); }
    void add_new_data();
    void add_new();
    void a_cancelled_add_new_adds_no_row();
    void acquire_all_button_follows_the_row_count();
    void connect_shows_the_unit_data();
    void connect_shows_the_unit();
    void disconnect_resets_the_row_at_once();
    void status_priorities_data();
    void status_priorities();
    void dialogs_need_a_connection_data();
    void dialogs_need_a_connection();
    void connection_errors_data();
    void connection_errors();
    void address_change_of_a_connected_row();
    void removing_a_middle_row_keeps_the_others_working();
    void a_removed_row_thread_is_deleted_only_once_it_has_finished();
    void an_assistive_client_reaches_no_removed_button();

private:
    // Shared by the tests that need a healthy unit and kept for the life of the test object. Tests
    // that need another kind of unit start a local Sim_process instead.
    Sim_process sim;
};

void Test_device_table::initTestCase()
{
    switch_off_update_checks();
    QVERIFY(sim.start({"--units", "2", "--port", "0"}));
}

void Test_device_table::add_new_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<bool>("serial");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("button_text");
    // clang-format off
    QTest::newRow("OK, Ethernet") << true << false << "10.0.0.7" << "10.0.0.7";
    QTest::newRow("OK, typed serial port") << true << true << "/tmp/no-such-port" << "/tmp/no-such-port";
    // clang-format on
}

void Test_device_table::add_new()
{
    QFETCH(bool, accept);
    QFETCH(bool, serial);
    QFETCH(QString, address);
    QFETCH(QString, button_text);
    Window_fixture window;
    add_row(window, {serial, address, accept});
    QCOMPARE(window.row_count(), 1);
    QCOMPARE(table(window)->rowCount(), 2);
    QCOMPARE(button(window, 0, Column::address)->text(), button_text);
    QCOMPARE(button(window, 1, Column::address)->text(), QString("Add New"));
    const QStringList faces {"Connect", "Setup", "Status", "Acquire", "Monitor", "Cancel"};
    const QList<int> columns {Column::connect, Column::setup, Column::status, Column::acquisition,
        Column::monitor, Column::cancel};
    for (int i = 0; i < faces.size(); ++i)
        QCOMPARE(button(window, 0, columns[i])->text(), faces[i]);
    // The thread carries what the dialog showed, accepted or not.
    Dcct_thread *thread = window.dcct_threads().first();
    QCOMPARE(thread->address.is_ethernet(), !serial);
    QCOMPARE(serial ? thread->address.serial_port() : thread->address.host(), address);
    QVERIFY(!thread->isRunning());
}

void Test_device_table::a_cancelled_add_new_adds_no_row()
{
    Window_fixture window;
    QCOMPARE(window.add_connected(sim, 0), 0);
    Dcct_thread *first = window.dcct_threads().first();
    // The dialog still shows the first unit's address; cancelled, it adds nothing.
    answer_connection_dialog({false, sim.units[0].address, false});
    button(window, 1, Column::address)->click();
    QCOMPARE(window.row_count(), 1);
    QCOMPARE(table(window)->rowCount(), 2);
    QCOMPARE(button(window, 1, Column::address)->text(), QString("Add New"));
    QVERIFY(!button(window, 1, Column::acquisition));
    QCOMPARE(window.dcct_threads(), QList<Dcct_thread *> {first});
    QVERIFY(first->is_connected);
}

void Test_device_table::acquire_all_button_follows_the_row_count()
{
    Window_fixture window;
    add_row(window, {false, "10.0.0.1"});
    QVERIFY(!button(window, 1, Column::acquisition));
    add_row(window, {false, "10.0.0.2"});
    QPointer<QPushButton> second = button(window, 2, Column::acquisition);
    QVERIFY(second);
    QCOMPARE(second->text(), QString("Acquire All"));
    add_row(window, {false, "10.0.0.3"});
    QTRY_VERIFY_WITH_TIMEOUT(!second, Event_wait::ms);
    QCOMPARE(button(window, 3, Column::acquisition)->text(), QString("Acquire All"));
    button(window, 0, Column::cancel)->click();
    QCOMPARE(button(window, 2, Column::acquisition)->text(), QString("Acquire All"));
    button(window, 0, Column::cancel)->click();
    QCOMPARE(window.row_count(), 1);
    QVERIFY(!button(window, 1, Column::acquisition));
    QCOMPARE(button(window, 1, Column::address)->text(), QString("Add New"));
}

void Test_device_table::connect_shows_the_unit_data()
{
    QTest::addColumn<bool>("serial");
    // clang-format off
    QTest::newRow("TCP") << false;
    QTest::newRow("pseudo-terminal") << true;
    // clang-format on
}

void Test_device_table::connect_shows_the_unit()
{
    QFETCH(bool, serial);
    Sim_process pty_sim;
    if (serial)
        QVERIFY(Window_fixture::start_sim(pty_sim, true));
    Window_fixture window;
    QCOMPARE(window.add_connected(serial ? pty_sim : sim, 0), 0);
    QCOMPARE(text_colour(button(window, 0, Column::connect)), QColor(Qt::blue));
    QTRY_VERIFY_WITH_TIMEOUT(cell_text(window, 0, Column::name) != QString("-")
            && !cell_text(window, 0, Column::name).isEmpty(),
        Event_wait::ms);
    const Dcct_data unit = window.dcct_threads().first()->snapshot();
    QCOMPARE(cell_text(window, 0, Column::name), unit.korvex_name);
    QCOMPARE(cell_text(window, 0, Column::model), unit.dcct_des);
    // The simulated unit starts in data-log mode, without error or alarm.
    QTRY_COMPARE_WITH_TIMEOUT(
        button(window, 0, Column::status)->text(), QString("Data Log"), Event_wait::ms);
}

void Test_device_table::disconnect_resets_the_row_at_once()
{
    Window_fixture window;
    QCOMPARE(window.add_connected(sim, 1), 0);
    QTRY_COMPARE_WITH_TIMEOUT(
        button(window, 0, Column::status)->text(), QString("Data Log"), Event_wait::ms);
    Dcct_thread *thread = window.dcct_threads().first();
    button(window, 0, Column::connect)->click();
    // At once, before the thread has ended.
    QVERIFY(thread->isRunning());
    QCOMPARE(button(window, 0, Column::connect)->text(), QString("Connect"));
    QCOMPARE(text_colour(button(window, 0, Column::connect)), QColor(Qt::black));
    QCOMPARE(button(window, 0, Column::status)->text(), QString("Status"));
    QCOMPARE(button(window, 0, Column::acquisition)->text(), QString("Acquire"));
    QCOMPARE(cell_text(window, 0, Column::name), QString("-"));
    QCOMPARE(cell_text(window, 0, Column::model), QString("-"));
    QTRY_VERIFY_WITH_TIMEOUT(!thread->isRunning(), Event_wait::ms);
    QTRY_VERIFY_WITH_TIMEOUT(sim.logged_requests(1).contains("print:OFF"), Event_wait::ms);
}

void Test_device_table::status_priorities_data()
{
    QTest::addColumn<bool>("error");
    QTest::addColumn<bool>("alarm");
    QTest::addColumn<bool>("dlog");
    QTest::addColumn<QString>("face");
    QTest::addColumn<QColor>("colour");
    // clang-format off
    QTest::newRow("error over everything") << true << true << true << "Error" << QColor(Qt::red);
    QTest::newRow("alarm over data log") << false << true << true << "Alarm" << QColor(Qt::blue);
    QTest::newRow("data log") << false << false << true << "Data Log" << QColor(Qt::black);
    QTest::newRow("scope") << false << false << false << "Scope" << QColor(Qt::black);
    // clang-format on
}

void Test_device_table::status_priorities()
{
    QFETCH(bool, error);
    QFETCH(bool, alarm);
    QFETCH(bool, dlog);
    QFETCH(QString, face);
    QFETCH(QColor, colour);
    Window_fixture window;
    add_row(window, {false, "10.0.0.1"});
    Dcct_data d;
    d.error = error;
    d.alarm_active = alarm;
    d.dlog_mode = dlog;
    d.korvex_name = "Line-4";
    d.dcct_des = "Head 600A";
    // The thread's own signal, as its status poll sends it.
    emit window.dcct_threads().first()->status_updated(d);
    QTRY_COMPARE_WITH_TIMEOUT(button(window, 0, Column::status)->text(), face, Event_wait::ms);
    QCOMPARE(text_colour(button(window, 0, Column::status)), colour);
    QCOMPARE(cell_text(window, 0, Column::name), QString("Line-4"));
    QCOMPARE(cell_text(window, 0, Column::model), QString("Head 600A"));
    QCOMPARE(table(window)->item(0, Column::name)->textAlignment(), int(Qt::AlignCenter));
    // The same status again, as every batch brings one: nothing in the row is rebuilt.
    const QTableWidgetItem *name_item = table(window)->item(0, Column::name);
    const qint64 palette_key = button(window, 0, Column::status)->palette().cacheKey();
    emit window.dcct_threads().first()->status_updated(d);
    QTest::qWait(50);
    QCOMPARE(table(window)->item(0, Column::name), name_item);
    QCOMPARE(button(window, 0, Column::status)->palette().cacheKey(), palette_key);
}

void Test_device_table::dialogs_need_a_connection_data()
{
    QTest::addColumn<int>("column");
    // clang-format off
    QTest::newRow("Setup") << int(Column::setup);
    QTest::newRow("Status") << int(Column::status);
    QTest::newRow("Monitor") << int(Column::monitor);
    QTest::newRow("Acquire") << int(Column::acquisition);
    // clang-format on
}

void Test_device_table::dialogs_need_a_connection()
{
    QFETCH(int, column);
    Window_fixture window;
    add_row(window, {false, "10.0.0.1"});
    Modal_box_answerer boxes;
    button(window, 0, column)->click();
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].title, QString("Connection Error"));
    QCOMPARE(boxes.boxes[0].text, QString("Connect to KORVEX first"));
    QCOMPARE(boxes.boxes[0].icon, QMessageBox::Critical);
    QVERIFY(!window.dcct_threads().first()->isRunning());
}

void Test_device_table::connection_errors_data()
{
    QTest::addColumn<QStringList>("sim_arguments");
    QTest::addColumn<bool>("serial");
    QTest::addColumn<QString>("text");
    // clang-format off
    QTest::newRow("refused") << QStringList() << false << "Connection Refused";
    QTest::newRow("silent unit over TCP") << QStringList {"--silent", "--port", "0"} << false << "Network Error";
    QTest::newRow("serial open error") << QStringList() << true << "Open Error";
    // clang-format on
}

void Test_device_table::connection_errors()
{
    QFETCH(QStringList, sim_arguments);
    QFETCH(bool, serial);
    QFETCH(QString, text);
    Sim_process faulty;
    if (!sim_arguments.isEmpty())
        QVERIFY(faulty.start(sim_arguments));
    Window_fixture window;
    if (serial)
        add_row(window, {true, QDir::temp().filePath("korvex-no-such-port")});
    else if (!sim_arguments.isEmpty())
        window.add_unit(faulty, 0);
    else
        add_row(window, {false, "127.0.0.1"}, "1"); // nothing listens on port 1
    window.dcct_threads().first()->reply_timeout = 500;
    Modal_box_answerer boxes;
    button(window, 0, Column::connect)->click();
    QTRY_COMPARE_WITH_TIMEOUT(boxes.boxes.size(), 1, 10000);
    QCOMPARE(boxes.boxes[0].title, QString("Critical Error"));
    // The box names the unit; before it has told its name, by its address.
    Dcct_thread *thread = window.dcct_threads().first();
    const QString address = serial ? thread->address.serial_port() : thread->address.host();
    QCOMPARE(boxes.boxes[0].text, address + ": " + text);
    QTRY_VERIFY_WITH_TIMEOUT(!window.dcct_threads().first()->isRunning(), Event_wait::ms);
    QTest::qWait(300);
    QCOMPARE(boxes.boxes.size(), 1); // one box per cause
    QCOMPARE(button(window, 0, Column::connect)->text(), QString("Connect"));
    if (serial)
        QCOMPARE(window.statusBar()->currentMessage(), QString());
}

void Test_device_table::address_change_of_a_connected_row()
{
    Window_fixture window;
    QCOMPARE(window.add_connected(sim, 0), 0);
    Dcct_thread *thread = window.dcct_threads().first();
    // The second unit listens on its own address; its port is set once the thread has ended.
    answer_connection_dialog({false, sim.units[1].address});
    button(window, 0, Column::address)->click();
    QCOMPARE(button(window, 0, Column::address)->text(), sim.units[1].address);
    QTRY_COMPARE_WITH_TIMEOUT(
        button(window, 0, Column::connect)->text(), QString("Connect"), Event_wait::ms);
    // Written when the window handles the thread's end, which comes after isRunning() says so.
    QTRY_COMPARE_WITH_TIMEOUT(thread->address.host(), sim.units[1].address, Event_wait::ms);
    thread->address = Link_address::ethernet(thread->address.host(), sim.units[1].port);
    const int before = sim.logged_requests(1).size();
    QVERIFY(connect_row(window, 0));
    QTRY_VERIFY_WITH_TIMEOUT(sim.logged_requests(1).size() > before, Event_wait::ms);
}

void Test_device_table::removing_a_middle_row_keeps_the_others_working()
{
    Window_fixture window;
    window.add_unit(sim, 0);
    add_row(window, {false, "10.0.0.9"});
    window.add_unit(sim, 1);
    QPointer<Dcct_thread> middle = window.dcct_threads().at(1);
    button(window, 1, Column::cancel)->click();
    QCOMPARE(window.row_count(), 2);
    QCOMPARE(button(window, 1, Column::address)->text(), sim.units[1].address);
    QTRY_VERIFY_WITH_TIMEOUT(!middle, Event_wait::ms); // deleted half a second later
    QVERIFY(connect_row(window, 1));
    QTRY_COMPARE_WITH_TIMEOUT(cell_text(window, 1, Column::name),
        window.dcct_threads().at(1)->snapshot().korvex_name, Event_wait::ms);
    QVERIFY(connect_row(window, 0));
    QTRY_COMPARE_WITH_TIMEOUT(
        button(window, 0, Column::status)->text(), QString("Data Log"), Event_wait::ms);
}

void Test_device_table::a_removed_row_thread_is_deleted_only_once_it_has_finished()
{
    Sim_process silent;
    QVERIFY(silent.start({"--silent", "--port", "0"}));
    Window_fixture window;
    window.add_unit(silent, 0);
    QPointer<Dcct_thread> thread = window.dcct_threads().first();
    thread->reply_timeout = 1500; // the greeting waits this long for the silent unit
    Modal_box_answerer boxes;
    button(window, 0, Column::connect)->click();
    QTRY_VERIFY_WITH_TIMEOUT(thread->isRunning(), Event_wait::ms);
    button(window, 0, Column::cancel)->click();
    QCOMPARE(window.row_count(), 0);
    QTest::qWait(700);
    // Still connecting after the half second: asked to quit, kept until it has ended.
    QVERIFY(thread);
    QVERIFY(thread->isRunning());
    QTRY_VERIFY_WITH_TIMEOUT(!thread, 10000);
    QCOMPARE(boxes.boxes.size(), 0); // the removed row reports nothing
}

namespace {
// Every object an assistive client can reach from the window, reading each as it goes.
void reachable_objects(QAccessibleInterface *face, QSet<QObject *> &objects, int depth = 0)
{
    // Stops at a missing or invalid interface and below depth 12, which bounds the recursion. The
    // window itself is depth 0.
    if (!face || !face->isValid() || depth > 12)
        return;
    (void)face->state();
    (void)face->text(QAccessible::Name);
    // An interface need not have an object behind it, so null is left out. The set therefore never
    // contains null, which a caller testing a cleared pointer relies on.
    if (QObject *object = face->object())
        objects.insert(object);
    for (int i = 0; i < face->childCount(); ++i)
        reachable_objects(face->child(i), objects, depth + 1);
}

QSet<QObject *> reachable_objects(QWidget &window)
{
    QSet<QObject *> objects;
    reachable_objects(QAccessible::queryAccessibleInterface(&window), objects);
    return objects;
}

// Widgets that were still shown when their deletion came. Such a widget hides itself in its
// destructor and tells the accessibility bridge so, which then asks a half-destroyed object
// for its state.
class Shown_deletions : public QObject
{
public:
    Shown_deletions() { qApp->installEventFilter(this); }
    ~Shown_deletions() override { qApp->removeEventFilter(this); }
    QStringList widgets;

protected:
    // As a filter on the application object it sees events before their receivers do. A
    // DeferredDelete event comes just before the destruction, so the button can still be asked for
    // its text.
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::DeferredDelete)
            if (auto *button = qobject_cast<QPushButton *>(object); button && button->isVisible())
                widgets.append(button->text());
        // Lets the event through, so the deletion goes ahead as usual.
        return false;
    }
};
} // namespace

void Test_device_table::an_assistive_client_reaches_no_removed_button()
{
    Window_fixture window;
    QVERIFY(window.exposed());
    QAccessible::setActive(true);
    Shown_deletions shown;
    for (int round = 0; round < 2; ++round) {
        add_row(window, {false, "10.0.0.1"});
        add_row(window, {false, "10.0.0.2"});
        // A third row replaces Acquire All; the one replaced is out of reach at once.
        QPointer<QPushButton> replaced = button(window, 2, Column::acquisition);
        add_row(window, {false, "10.0.0.3"});
        QVERIFY(!reachable_objects(window).contains(replaced.data()));
        while (window.row_count() > 0) {
            QList<QPointer<QWidget>> removed;
            for (int column = 0; column < table(window)->columnCount(); ++column)
                if (QWidget *cell = table(window)->cellWidget(0, column))
                    removed.append(cell);
            if (window.row_count() == 2)
                removed.append(button(window, 2, Column::acquisition)); // Acquire All goes too
            button(window, 0, Column::cancel)->click();
            const QSet<QObject *> reachable = reachable_objects(window);
            for (const QPointer<QWidget> &widget : removed)
                QVERIFY(!widget || !reachable.contains(widget.data()));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    QAccessible::setActive(false);
    QCOMPARE(table(window)->rowCount(), 1);
    QCOMPARE(shown.widgets, QStringList());
}

QTEST_MAIN(Test_device_table)
#include "test_device_table.moc"
