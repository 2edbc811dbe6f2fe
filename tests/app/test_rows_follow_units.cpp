// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/app/window_fixture.h"

#include "tests/link/sim_process.h"
#include "tests/support/modal_box_answerer.h"

#include "tests/support/event_waits.h"
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QSplitter>
#include <QTextDocument>
#include <QtTest>

using namespace window_driver;

// A row stays true to its unit when the link goes away, when the operator lets a unit go,
// changes its address or gives one already in use, and while it is still connecting; against
// the real simulated unit over loopback TCP and a pseudo-terminal.
class Test_rows_follow_units : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init()
    {
        forget_remembered_rows();
        // Reconnection is on unless a test switches it off through the menu.
        QSettings(QStringLiteral("Halvorn"), QStringLiteral("KORVEX Viewer"))
            .remove(QStringLiteral("reconnectLostLinks"));
    }
    void a_lost_link_leaves_the_row_disconnected_data();
    void a_lost_link_leaves_the_row_disconnected();
    void nothing_from_a_run_let_go_reaches_the_row_data();
    void nothing_from_a_run_let_go_reaches_the_row();
    void an_address_change_stops_the_old_acquisition();
    void stop_all_with_a_lost_member_stops_the_others();
    void an_address_in_use_is_refused_data();
    void an_address_in_use_is_refused();
    void a_vanished_serial_port_is_kept();
    void the_row_says_connecting_until_the_unit_answers();
    void cells_say_what_they_are();
    void buttons_say_what_they_show_then_the_unit();
    void table_and_plot_share_the_window();

private:
    // The row shows a unit that is not connected, in every cell.
    static void verify_disconnected_row(MainWindow &window, int row)
    {
        QCOMPARE(button(window, row, Column::connect)->text(), QString("Connect"));
        QCOMPARE(text_colour(button(window, row, Column::connect)), QColor(Qt::black));
        QCOMPARE(button(window, row, Column::status)->text(), QString("Status"));
        QCOMPARE(button(window, row, Column::acquisition)->text(), QString("Acquire"));
        QCOMPARE(cell_text(window, row, Column::name), QString("-"));
        QCOMPARE(cell_text(window, row, Column::model), QString("-"));
    }
    // Waits for the thread's end and for everything it reported to have reached the window.
    static bool wait_for_end(Dcct_thread *thread)
    {
        if (!QTest::qWaitFor([&] { return !thread->isRunning(); }, 15000))
            return false;
        // The thread's end was signalled before it counted as ended; its report comes through
        // onFinished, queued, and the window's reaction is queued once more.
        for (int pass = 0; pass < 3; ++pass) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        return true;
    }
};

void Test_rows_follow_units::initTestCase()
{
    switch_off_update_checks();
}

void Test_rows_follow_units::a_lost_link_leaves_the_row_disconnected_data()
{
    QTest::addColumn<bool>("serial");
    QTest::addColumn<QByteArray>("order");
    QTest::addColumn<QString>("message");
    // clang-format off
    QTest::newRow("TCP close") << false << QByteArray("0 close") << "Network Error";
    QTest::newRow("TCP reset") << false << QByteArray("0 reset") << "Network Error";
    QTest::newRow("pseudo-terminal hang-up") << true << QByteArray("0 close") << "Connection Lost";
    // clang-format on
}

void Test_rows_follow_units::a_lost_link_leaves_the_row_disconnected()
{
    QFETCH(bool, serial);
    QFETCH(QByteArray, order);
    QFETCH(QString, message);
    Sim_process sim;
    QVERIFY(Window_fixture::start_sim(sim, serial, {"--control"}));
    Window_fixture window;
    // Without reconnection the row waits for the operator.
    QAction *reconnect = window.findChild<QAction *>(QStringLiteral("actionReconnect_Lost_Links"));
    QVERIFY(reconnect->isChecked());
    reconnect->trigger();
    QVERIFY(!reconnect->isChecked());
    QCOMPARE(window.add_settled(sim, 0), 0);
    Dcct_thread *thread = window.dcct_threads().first();
    const QString name = thread->snapshot().korvex_name;
    const QString address = serial ? sim.units[0].link : sim.units[0].address;
    QVERIFY(window.set_frequency(0, "200"));
    QVERIFY(window.acquire(0));

    Modal_box_answerer boxes;
    QVERIFY(sim.order(order));
    // The loss is told in a box that holds nothing up, naming the unit and its address.
    QTRY_COMPARE_WITH_TIMEOUT(open_boxes(window).size(), 1, 10000);
    QCOMPARE(open_boxes(window)[0]->windowTitle(), QString("Critical Error"));
    QCOMPARE(open_boxes(window)[0]->text(), name + " (" + address + "): " + message);
    // The run has ended: nothing can come over the lost link.
    QVERIFY(wait_for_end(thread));
    verify_disconnected_row(window, 0);
    QCOMPARE(open_boxes(window).size(), 1);
    QVERIFY(boxes.boxes.isEmpty());
    open_boxes(window)[0]->close();

    // The acquisition cell says what is true: pressing it asks for a connection.
    button(window, 0, Column::acquisition)->click();
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].text, QString("Connect to KORVEX first"));

    // Connect connects again: the unit, still acquiring, is greeted anew and shows itself.
    const int before = sim.logged_requests(0).size();
    QVERIFY(connect_row(window, 0));
    QVERIFY(sim.logged_requests(0).size() > before);
    QTRY_COMPARE_WITH_TIMEOUT(cell_text(window, 0, Column::name), name, 10000);
    QCOMPARE(boxes.boxes.size(), 1);
    QVERIFY(open_boxes(window).isEmpty());
    reconnect->trigger();
}

void Test_rows_follow_units::nothing_from_a_run_let_go_reaches_the_row_data()
{
    QTest::addColumn<bool>("serial");
    QTest::addColumn<bool>("acquiring");
    // clang-format off
    QTest::newRow("TCP, idle") << false << false;
    QTest::newRow("TCP, acquiring") << false << true;
    QTest::newRow("pseudo-terminal, acquiring") << true << true;
    // clang-format on
}

void Test_rows_follow_units::nothing_from_a_run_let_go_reaches_the_row()
{
    QFETCH(bool, serial);
    QFETCH(bool, acquiring);
    Sim_process sim;
    QVERIFY(Window_fixture::start_sim(sim, serial, {"--control"}));
    Window_fixture window;
    QCOMPARE(window.add_settled(sim, 0), 0);
    if (acquiring) {
        QVERIFY(window.set_frequency(0, "200"));
        QVERIFY(window.acquire(0));
    }
    Dcct_thread *thread = window.dcct_threads().first();
    // A status poll is on the wire when the operator lets the unit go: its answer comes late.
    QVERIFY(sim.order("0 late 150 0"));
    if (!acquiring)
        QTRY_VERIFY_WITH_TIMEOUT(!thread->queue_worked_off(), Event_wait::ms);
    button(window, 0, Column::connect)->click();
    verify_disconnected_row(window, 0);
    QVERIFY(wait_for_end(thread));
    // Every report of the run let go has reached the window by now.
    verify_disconnected_row(window, 0);
}

void Test_rows_follow_units::an_address_change_stops_the_old_acquisition()
{
    Sim_process sim;
    QVERIFY(sim.start({"--control", "--units", "2", "--port", "0"}));
    Window_fixture window;
    QCOMPARE(window.add_settled(sim, 0), 0);
    QVERIFY(window.set_frequency(0, "200"));
    QVERIFY(window.acquire(0));
    Dcct_thread *thread = window.dcct_threads().first();

    answer_connection_dialog({false, sim.units[1].address});
    button(window, 0, Column::address)->click();
    QCOMPARE(button(window, 0, Column::address)->text(), sim.units[1].address);
    // The old unit is stopped as STOP ACQ stops it, before the link ends.
    QTRY_VERIFY_WITH_TIMEOUT(sim.logged_requests(0).contains("acq:OFF"), 10000);
    QVERIFY(wait_for_end(thread));
    verify_disconnected_row(window, 0);

    // The new, idle unit: the row shows it idle and Acquire starts it.
    thread->address = Link_address::ethernet(thread->address.host(), sim.units[1].port);
    QVERIFY(connect_row(window, 0));
    QVERIFY(window.settled(0));
    QCOMPARE(button(window, 0, Column::acquisition)->text(), QString("Acquire"));
    QVERIFY(!thread->snapshot().acquiring);
    QVERIFY(window.set_frequency(0, "200"));
    QVERIFY(window.acquire(0));
    QVERIFY(sim.logged_requests(1).contains("acq:ON"));
}

void Test_rows_follow_units::stop_all_with_a_lost_member_stops_the_others()
{
    Sim_process sim;
    QVERIFY(sim.start({"--control", "--units", "2", "--port", "0", "--trigger-master", "1"}));
    Window_fixture window;
    // Without reconnection the lost member stays lost.
    window.findChild<QAction *>(QStringLiteral("actionReconnect_Lost_Links"))->trigger();
    for (int unit = 0; unit < 2; ++unit) {
        QCOMPARE(window.add_settled(sim, unit), unit);
        QVERIFY(window.set_frequency(unit, "200"));
    }
    QPushButton *all = button(window, 2, Column::acquisition);
    all->click();
    QTRY_COMPARE_WITH_TIMEOUT(all->text(), QString("STOP ALL"), 5000);

    Modal_box_answerer boxes;
    QVERIFY(sim.order("0 close")); // the slave's link goes
    QTRY_COMPARE_WITH_TIMEOUT(open_boxes(window).size(), 1, 10000);
    QVERIFY(wait_for_end(window.dcct_threads().at(0)));
    const int before = sim.logged_requests(1).size();
    all->click();
    // The master is stopped; the lost member has nothing to stop and no box about it.
    QTRY_VERIFY_WITH_TIMEOUT(sim.logged_requests(1).mid(before).contains("acq:OFF"), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(window.synchronised_start(), false, 5000);
    QVERIFY(boxes.boxes.isEmpty());
    QCOMPARE(open_boxes(window).size(), 1);
}

void Test_rows_follow_units::an_address_in_use_is_refused_data()
{
    QTest::addColumn<bool>("serial");
    QTest::addColumn<bool>("by_device_path");
    // clang-format off
    QTest::newRow("TCP address") << false << false;
    QTest::newRow("serial port by its link") << true << false;
    QTest::newRow("serial port by its device") << true << true;
    // clang-format on
}

void Test_rows_follow_units::an_address_in_use_is_refused()
{
    QFETCH(bool, serial);
    QFETCH(bool, by_device_path);
    Sim_process sim;
    QVERIFY(Window_fixture::start_sim(sim, serial, {"--control"}));
    Window_fixture window;
    QCOMPARE(window.add_settled(sim, 0), 0);
    Dcct_thread *first = window.dcct_threads().first();
    const QString name = first->snapshot().korvex_name;
    // The same unit under the name the operator gives it.
    const QString address = !serial ? sim.units[0].address
        : by_device_path            ? QFileInfo(sim.units[0].link).canonicalFilePath()
                                    : sim.units[0].link;
    if (!serial) // on the port the dialog gives every row
        first->address = Link_address::ethernet(first->address.host());

    Modal_box_answerer boxes;
    answer_connection_dialog({serial, address});
    button(window, 1, Column::address)->click();
    QCOMPARE(window.row_count(), 1);
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].title, QString("Connection Error"));
    QCOMPARE(boxes.boxes[0].text, address + " is already used by row 1 (" + name + ")");

    // An address change of another row to it is refused the same way; that row keeps its own.
    add_row(window, {false, "10.0.0.9"});
    answer_connection_dialog({serial, address});
    button(window, 1, Column::address)->click();
    QCOMPARE(boxes.boxes.size(), 2);
    QCOMPARE(boxes.boxes[1].text, address + " is already used by row 1 (" + name + ")");
    QCOMPARE(button(window, 1, Column::address)->text(), QString("10.0.0.9"));
    QCOMPARE(window.dcct_threads().at(1)->address.host(), QString("10.0.0.9"));
    QVERIFY(window.dcct_threads().at(1)->address.is_ethernet());
    QVERIFY(first->is_connected);
}

void Test_rows_follow_units::a_vanished_serial_port_is_kept()
{
    auto sim = std::make_unique<Sim_process>();
    QVERIFY(Window_fixture::start_sim(*sim, true, {"--control"}));
    const QString link = sim->units[0].link;
    Window_fixture window;
    window.add_unit(*sim, 0);
    sim.reset(); // the port goes away
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(link), Event_wait::ms);

    // The dialog opened on the row and confirmed as it stands.
    auto *timer = new QTimer(&window);
    QString description;
    QObject::connect(timer, &QTimer::timeout, [timer, &description] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != QLatin1String("New_connection_dialog"))
            return;
        timer->stop();
        description = dialog->findChild<QLabel *>(QStringLiteral("label_description"))->text();
        dialog->accept();
    });
    timer->start(10);
    button(window, 0, Column::address)->click();
    QCOMPARE(button(window, 0, Column::address)->text(), link);
    QCOMPARE(window.dcct_threads().first()->address.serial_port(), link);
    QVERIFY(!window.dcct_threads().first()->address.is_ethernet());
    QCOMPARE(description, QString("Missing"));
}

void Test_rows_follow_units::the_row_says_connecting_until_the_unit_answers()
{
    Sim_process silent;
    QVERIFY(silent.start({"--silent", "--port", "0"}));
    Window_fixture window;
    window.add_unit(silent, 0);
    Dcct_thread *thread = window.dcct_threads().first();
    thread->reply_timeout = 1000;
    Modal_box_answerer boxes;
    QSignalSpy reports(thread, &Dcct_thread::connection_changed);
    button(window, 0, Column::connect)->click();
    QCOMPARE(button(window, 0, Column::connect)->text(), QString("Connecting..."));
    // The socket is up (the thread reports it connected), the greeting still unanswered.
    QTRY_VERIFY_WITH_TIMEOUT(thread->is_connected, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(reports.size() > 0, Event_wait::ms);
    QCoreApplication::processEvents();
    if (boxes.boxes.isEmpty())
        QCOMPARE(button(window, 0, Column::connect)->text(), QString("Connecting..."));
    QTRY_COMPARE_WITH_TIMEOUT(boxes.boxes.size(), 1, 10000);
    QCOMPARE(boxes.boxes[0].text, silent.units[0].address + ": Network Error");
    QVERIFY(wait_for_end(thread));
    QCOMPARE(button(window, 0, Column::connect)->text(), QString("Connect"));
}

void Test_rows_follow_units::cells_say_what_they_are()
{
    Sim_process sim;
    QVERIFY(Window_fixture::start_sim(sim, false, {"--control"}));
    Window_fixture window;
    window.add_unit(sim, 0);
    const QString address = sim.units[0].address;
    QCOMPARE(button(window, 0, Column::connect)->accessibleName(), "Connect " + address);
    QCOMPARE(button(window, 0, Column::cancel)->accessibleName(), QString("Remove row"));
    QVERIFY(button(window, 0, Column::cancel)->toolTip().contains("Remove row"));
    QVERIFY(connect_row(window, 0));
    QVERIFY(window.settled(0));
    const QString name = window.dcct_threads().first()->snapshot().korvex_name;
    QCOMPARE(button(window, 0, Column::connect)->accessibleName(), "Disconnect " + name);
    QCOMPARE(button(window, 0, Column::setup)->accessibleName(), "Setup " + name);
    for (int column : {Column::address, Column::connect, Column::setup, Column::status,
             Column::acquisition, Column::monitor, Column::cancel})
        QVERIFY2(
            !button(window, 0, column)->toolTip().isEmpty(), qPrintable(QString::number(column)));

    // A head description that does not fit has its whole text as a tooltip, as plain text.
    Dcct_data d = window.dcct_threads().first()->snapshot();
    d.dcct_des = "<b>Head</b> 600 A, DC, bore 100 mm, long cable to the rack in the tunnel";
    emit window.dcct_threads().first()->status_updated(d);
    QTRY_COMPARE_WITH_TIMEOUT(cell_text(window, 0, Column::model), d.dcct_des, Event_wait::ms);
    const QString tip = table(window)->item(0, Column::model)->toolTip();
    QTextDocument shown;
    shown.setHtml(tip);
    QCOMPARE(shown.toPlainText().trimmed(), d.dcct_des);
}

void Test_rows_follow_units::buttons_say_what_they_show_then_the_unit()
{
    Sim_process sim;
    QVERIFY(Window_fixture::start_sim(sim, false, {"--control"}));
    Window_fixture window;
    QCOMPARE(window.add_settled(sim, 0), 0);
    Dcct_thread *thread = window.dcct_threads().first();
    // The unit's own reports would soon put its real name back.
    thread->status_polling = false;
    const QString address = sim.units[0].address;
    // A name with control characters in it, as a unit may report one.
    Dcct_data d = thread->snapshot();
    d.korvex_name = QStringLiteral("EMU\x1b[31m-0\a\t\n");
    d.error = true;
    emit thread->status_updated(d);
    const QString escaped = QStringLiteral("EMU\\x1b[31m-0\\x07\\x09\\x0a");
    QTRY_COMPARE_WITH_TIMEOUT(cell_text(window, 0, Column::name), escaped, Event_wait::ms);
    // clang-format off
    const QList<QPair<int, QString>> expected = {
        {Column::address, address + " " + escaped},
        {Column::connect, "Disconnect " + escaped},
        {Column::setup,   "Setup " + escaped},
        {Column::status,  "Error " + escaped},
        {Column::acquisition, "Acquire " + escaped},
        {Column::monitor, "Monitor " + escaped},
    };
    // clang-format on
    for (const auto &[column, name] : expected) {
        QCOMPARE(button(window, 0, column)->accessibleName(), name);
        QTextDocument tip;
        tip.setHtml(button(window, 0, column)->toolTip());
        QCOMPARE(tip.toPlainText().trimmed(), name);
    }
    QTextDocument cell_tip;
    cell_tip.setHtml(table(window)->item(0, Column::name)->toolTip());
    QCOMPARE(cell_tip.toPlainText().trimmed(), escaped);

    // The box of a lost link names the unit in the same form, with its address.
    QVERIFY(sim.order("0 close"));
    QTRY_COMPARE_WITH_TIMEOUT(open_boxes(window).size(), 1, 10000);
    const QString text = open_boxes(window).first()->text();
    QVERIFY2(text.startsWith(escaped + " (" + address + "): "), qPrintable(text));
    for (const QChar c : text)
        QVERIFY(c.unicode() >= 0x20 && c.unicode() != 0x7f);
}

void Test_rows_follow_units::table_and_plot_share_the_window()
{
    Window_fixture window;
    QVERIFY(window.exposed());
    for (int i = 0; i < 7; ++i)
        add_row(window, {false, QStringLiteral("10.0.0.%1").arg(i + 1)});
    auto *splitter = qobject_cast<QSplitter *>(table(window)->parentWidget());
    QVERIFY(splitter);
    QVERIFY(splitter->isAncestorOf(window.findChild<QWidget *>(QStringLiteral("customPlot"))));
    // Given the room, every row and the Add New row below them are in view.
    const int total = splitter->height();
    splitter->setSizes({0, total});
    QTRY_VERIFY_WITH_TIMEOUT(table(window)->height() > 200, Event_wait::ms);
    const QRect last = table(window)->visualRect(table(window)->model()->index(7, 0));
    QVERIFY(table(window)->viewport()->rect().contains(last));
}

QTEST_MAIN(Test_rows_follow_units)
#include "test_rows_follow_units.moc"
