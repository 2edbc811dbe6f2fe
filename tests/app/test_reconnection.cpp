// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/app/window_fixture.h"

#include "tests/link/sim_process.h"
#include "tests/support/modal_box_answerer.h"

#include "settings/viewer_settings.h"

#include <QAction>
#include <QDir>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>
#include <qcustomplot.h>

#include "tests/support/event_waits.h"
#include <memory>

using namespace window_driver;

// Units that go away and come back: a lost link is tried again with growing waits while the row
// says so, an acquisition under way is started again and its trace goes on, a unit that never
// returns costs nothing that grows, and the rows of the table come back at the next start.
// Against the real simulator, killed and started again, over loopback TCP and pseudo-terminals.
class Test_reconnection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void a_unit_back_after_a_loss_resumes_its_acquisition_data();
    void a_unit_back_after_a_loss_resumes_its_acquisition();
    void a_unit_that_kept_acquiring_is_taken_over_data();
    void a_unit_that_kept_acquiring_is_taken_over();
    void a_unit_that_never_returns_is_sought_at_no_growing_cost_data();
    void a_unit_that_never_returns_is_sought_at_no_growing_cost();
    void the_rows_come_back_at_the_next_start();
    void remembered_rows_connect_at_start_when_asked();
    void a_huge_remembered_list_is_cut_at_the_most_the_table_holds();
    void failures_to_connect_at_start_share_one_box();

private:
    static QSettings settings()
    {
        return QSettings(QStringLiteral("Halvorn"), QStringLiteral("KORVEX Viewer"));
    }
    // The simulated unit at a fixed place, so that the one started again is found where the
    // first one was: an address of its own on TCP port 10001, or a link to its pseudo-terminal.
    // The loopback addresses carry the process id, so that runs on one machine at once (two
    // checkouts tested side by side) never listen at each other's place.
    static QString loopback_place(int unit)
    {
        const qint64 pid = QCoreApplication::applicationPid();
        return QStringLiteral("127.%1.%2.%3").arg(16 + (pid / 256) % 224).arg(pid % 256).arg(unit);
    }
    static QStringList sim_arguments(bool serial, const QString &place)
    {
        if (serial)
            return {"--control", "--serial", "--serial-link", place};
        return {"--control", "--first-address", place, "--port", "10001"};
    }
    static QString row_address(bool serial, const QString &place)
    {
        return serial ? place + QStringLiteral("0") : place;
    }
    static QCPGraph *current_graph(MainWindow &window, int row)
    {
        return window.findChild<QCustomPlot *>(QStringLiteral("customPlot"))->graph(4 * row);
    }
    static QString status_bar_text(MainWindow &window)
    {
        return window.findChild<QStatusBar *>()->currentMessage();
    }
    static int sent_samples(Sim_process &sim)
    {
        static const QRegularExpression sent(QStringLiteral("^stats 0 sent (\\d+) "));
        const QRegularExpressionMatch match = sent.match(QString::fromLatin1(sim.ask("stats")));
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    }
    static int entries(const QString &folder)
    {
        return int(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
    }

    QTemporaryDir pty_dir;
};

void Test_reconnection::initTestCase()
{
    switch_off_update_checks();
    QVERIFY(pty_dir.isValid());
}

void Test_reconnection::init()
{
    forget_remembered_rows();
    Window_fixture::short_reconnection_waits();
}

void Test_reconnection::a_unit_back_after_a_loss_resumes_its_acquisition_data()
{
    QTest::addColumn<bool>("serial");
    QTest::addColumn<QString>("place");
    // clang-format off
    QTest::newRow("TCP, unit killed") << false << loopback_place(1);
    QTest::newRow("pseudo-terminal gone and back") << true << pty_dir.filePath("resume-");
    // clang-format on
}

void Test_reconnection::a_unit_back_after_a_loss_resumes_its_acquisition()
{
    QFETCH(bool, serial);
    QFETCH(QString, place);
    auto sim = std::make_unique<Sim_process>();
    QVERIFY(sim->start(sim_arguments(serial, place)));
    Window_fixture window;
    const QString address = row_address(serial, place);
    add_row(window, {serial, address});
    QVERIFY(connect_row(window, 0));
    QVERIFY(window.settled(0));
    Dcct_thread *thread = window.dcct_threads().first();
    const QString name = thread->snapshot().korvex_name;
    QVERIFY(window.set_frequency(0, "200"));
    QVERIFY(window.acquire(0));
    QCPGraph *current = current_graph(window, 0);
    QTRY_VERIFY_WITH_TIMEOUT(current->data()->size() > 20, Event_wait::ms);
    const double first_key = current->data()->constBegin()->key;
    const double start_time = window.start_time();

    Modal_box_answerer modal_boxes;
    // TCP: the unit dies at once; serial: its pseudo-terminal and the link to it go away.
    if (serial)
        sim.reset();
    else
        sim->kill();
    QTRY_COMPARE_WITH_TIMEOUT(open_boxes(window).size(), 1, 10000);
    QMessageBox *box = open_boxes(window).first();
    QCOMPARE(box->windowTitle(), QString("Critical Error"));
    QCOMPARE(box->text(),
        name + " (" + address + "): " + (serial ? "Connection Lost" : "Network Error"));
    // The row says that it tries again, and Disconnect stays on offer.
    QTRY_COMPARE_WITH_TIMEOUT(
        button(window, 0, Column::status)->text(), QString("Reconnecting"), Event_wait::ms);
    QCOMPARE(button(window, 0, Column::connect)->text(), QString("Disconnect"));
    // The acquisition is to go on: STOP ACQ stays on offer, to cancel that.
    QCOMPARE(button(window, 0, Column::acquisition)->text(), QString("STOP ACQ"));
    QVERIFY(status_bar_text(window).startsWith(name + " (" + address + "): link lost at "));
    QTRY_VERIFY_WITH_TIMEOUT(
        button(window, 0, Column::status)->toolTip().contains("(attempt 3)"), Event_wait::ms);
    // Nothing from the run that lost the link is drawn any more.
    QVERIFY(!thread->is_connected);
    const int before_loss = current->data()->size();

    // Back at the same place; the box was never closed.
    sim = std::make_unique<Sim_process>();
    QVERIFY(sim->start(sim_arguments(serial, place)));
    QTRY_VERIFY_WITH_TIMEOUT(thread->snapshot().acquiring, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(
        button(window, 0, Column::acquisition)->text(), QString("STOP ACQ"), Event_wait::ms);
    QCOMPARE(button(window, 0, Column::connect)->text(), QString("Disconnect"));
    QVERIFY(button(window, 0, Column::status)->text() != QLatin1String("Reconnecting"));
    QVERIFY(status_bar_text(window).endsWith("link restored"));
    QTRY_VERIFY_WITH_TIMEOUT(current->data()->size() > before_loss + 10, 10000);

    button(window, 0, Column::acquisition)->click();
    QTRY_VERIFY_WITH_TIMEOUT(!thread->snapshot().acquiring, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(thread->all_performed(), Event_wait::ms);
    QTest::qWait(400);
    // Every sample the unit sent after it came back is a point of the same trace, on the same
    // time axis, after those from before the loss.
    const int sent = sent_samples(*sim);
    QVERIFY(sent > 10);
    QCOMPARE(current->data()->size(), before_loss + sent);
    QCOMPARE(current->data()->constBegin()->key, first_key);
    QCOMPARE(window.start_time(), start_time);
    auto points = current->data();
    QVERIFY(
        (points->constBegin() + before_loss)->key > (points->constBegin() + before_loss - 1)->key);
    for (auto point = points->constBegin() + 1; point != points->constEnd(); ++point)
        QVERIFY((point - 1)->key <= point->key);
    QCOMPARE(open_boxes(window).size(), 1);
    QVERIFY(modal_boxes.boxes.isEmpty());
}

void Test_reconnection::a_unit_that_kept_acquiring_is_taken_over_data()
{
    QTest::addColumn<bool>("serial");
    QTest::addColumn<QString>("place");
    // clang-format off
    QTest::newRow("TCP closed") << false << loopback_place(4);
    QTest::newRow("pseudo-terminal hung up") << true << pty_dir.filePath("kept-");
    // clang-format on
}

void Test_reconnection::a_unit_that_kept_acquiring_is_taken_over()
{
    QFETCH(bool, serial);
    QFETCH(QString, place);
    Sim_process sim;
    QVERIFY(sim.start(sim_arguments(serial, place)));
    Window_fixture window;
    add_row(window, {serial, row_address(serial, place)});
    QVERIFY(connect_row(window, 0));
    QVERIFY(window.settled(0));
    Dcct_thread *thread = window.dcct_threads().first();
    QVERIFY(window.set_frequency(0, "200"));
    QVERIFY(window.acquire(0));
    QCPGraph *current = current_graph(window, 0);
    QTRY_VERIFY_WITH_TIMEOUT(current->data()->size() > 20, Event_wait::ms);
    const double first_key = current->data()->constBegin()->key;

    // The link goes, the unit acquires on; it is found acquiring when it is reached again.
    QVERIFY(sim.order("0 close"));
    QTRY_COMPARE_WITH_TIMEOUT(open_boxes(window).size(), 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!thread->is_connected, Event_wait::ms);
    const int before_loss = current->data()->size();
    const int requests_at_loss = sim.logged_requests(0).size();
    QTRY_COMPARE_WITH_TIMEOUT(
        button(window, 0, Column::acquisition)->text(), QString("STOP ACQ"), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(current->data()->size() > before_loss + 20, 10000);
    // Taken over, not started anew: the same trace goes on.
    QVERIFY(!sim.logged_requests(0).mid(requests_at_loss).contains("acq:ON"));
    QCOMPARE(current->data()->constBegin()->key, first_key);
    auto points = current->data();
    for (auto point = points->constBegin() + 1; point != points->constEnd(); ++point)
        QVERIFY((point - 1)->key <= point->key);
    QCOMPARE(open_boxes(window).size(), 1);
}

void Test_reconnection::a_unit_that_never_returns_is_sought_at_no_growing_cost_data()
{
    QTest::addColumn<bool>("serial");
    QTest::addColumn<QString>("place");
    // clang-format off
    QTest::newRow("TCP") << false << loopback_place(2);
    QTest::newRow("pseudo-terminal") << true << pty_dir.filePath("gone-");
    // clang-format on
}

void Test_reconnection::a_unit_that_never_returns_is_sought_at_no_growing_cost()
{
    QFETCH(bool, serial);
    QFETCH(QString, place);
    settings().setValue(QStringLiteral("reconnectFirstDelayMs"), 10);
    settings().setValue(QStringLiteral("reconnectLongestDelayMs"), 40);
    auto sim = std::make_unique<Sim_process>();
    QVERIFY(sim->start(sim_arguments(serial, place)));
    Window_fixture window;
    add_row(window, {serial, row_address(serial, place)});
    QVERIFY(connect_row(window, 0));
    QVERIFY(window.settled(0));
    Dcct_thread *thread = window.dcct_threads().first();
    int starts = 0;
    QObject::connect(
        thread, &QThread::started, &window, [&starts] { ++starts; }, Qt::QueuedConnection);

    Modal_box_answerer modal_boxes;
    if (serial)
        sim.reset();
    else
        sim->kill();
    QTRY_COMPARE_WITH_TIMEOUT(open_boxes(window).size(), 1, 10000);

    // Each attempt ends before the next begins, and takes its socket or port with it.
    auto between_attempts = [&](int attempts) {
        return QTest::qWaitFor([&] { return starts >= attempts && !thread->isRunning(); }, 30000);
    };
    QVERIFY(between_attempts(3));
    const int threads = entries(QStringLiteral("/proc/self/task"));
    const int descriptors = entries(QStringLiteral("/proc/self/fd"));
    for (int attempts : {8, 13, 18, 23}) {
        QVERIFY(between_attempts(attempts));
        const int threads_now = entries(QStringLiteral("/proc/self/task"));
        const int descriptors_now = entries(QStringLiteral("/proc/self/fd"));
        qInfo("after %d attempts: %d threads, %d descriptors (after 3: %d, %d)", starts,
            threads_now, descriptors_now, threads, descriptors);
        QVERIFY(threads_now <= threads);
        QVERIFY(descriptors_now <= descriptors);
    }
    // One box for the loss, none for the failed attempts.
    QCOMPARE(open_boxes(window).size(), 1);
    QVERIFY(modal_boxes.boxes.isEmpty());
    QCOMPARE(button(window, 0, Column::status)->text(), QString("Reconnecting"));

    // Disconnect ends the attempts.
    button(window, 0, Column::connect)->click();
    QCOMPARE(button(window, 0, Column::connect)->text(), QString("Connect"));
    QCOMPARE(button(window, 0, Column::status)->text(), QString("Status"));
    QTRY_VERIFY_WITH_TIMEOUT(!thread->isRunning(), Event_wait::ms);
    const int stopped_at = starts;
    // Many times the longest wait.
    QTest::qWait(40 * 10);
    QCOMPARE(starts, stopped_at);
    QVERIFY(!thread->isRunning());
}

void Test_reconnection::the_rows_come_back_at_the_next_start()
{
    const QString missing_port = pty_dir.filePath("no-such-port");
    {
        MainWindow window;
        add_row(window, {false, "10.0.0.1"});
        add_row(window, {true, missing_port});
        add_row(window, {false, "10.0.0.3"});
        answer_connection_dialog({false, "10.0.0.4"});
        button(window, 2, Column::address)->click();
        QCOMPARE(button(window, 0, Column::cancel)->text(), QString("Cancel"));
        button(window, 0, Column::cancel)->click();
        QCOMPARE(window.row_count(), 2);
    }
    // The window closed with its rows; they are remembered all the same.
    Window_fixture window;
    QCOMPARE(window.row_count(), 2);
    QCOMPARE(button(window, 0, Column::address)->text(), missing_port);
    QCOMPARE(button(window, 1, Column::address)->text(), QString("10.0.0.4"));
    const QList<Dcct_thread *> threads = window.dcct_threads();
    QVERIFY(!threads[0]->address.is_ethernet());
    QCOMPARE(threads[0]->address.serial_port(), missing_port);
    QVERIFY(threads[1]->address.is_ethernet());
    QCOMPARE(threads[1]->address.host(), QString("10.0.0.4"));
    // As Add New makes them: not connected, every button in place, Acquire All below them.
    for (int row = 0; row < 2; ++row) {
        QVERIFY(!threads[row]->isRunning());
        QCOMPARE(button(window, row, Column::connect)->text(), QString("Connect"));
        QCOMPARE(button(window, row, Column::acquisition)->text(), QString("Acquire"));
        QCOMPARE(button(window, row, Column::cancel)->text(), QString("Cancel"));
    }
    QCOMPARE(button(window, 2, Column::acquisition)->text(), QString("Acquire All"));
    QCOMPARE(button(window, 2, Column::address)->text(), QString("Add New"));
    QTest::qWait(200);
    QVERIFY(!threads[0]->isRunning() && !threads[1]->isRunning());
}

void Test_reconnection::remembered_rows_connect_at_start_when_asked()
{
    Sim_process sim;
    QVERIFY(sim.start(sim_arguments(false, loopback_place(3))));
    {
        MainWindow window;
        add_row(window, {false, loopback_place(3)});
        QAction *connect_at_start
            = window.findChild<QAction *>(QStringLiteral("actionConnect_Units_at_Start"));
        QVERIFY(connect_at_start);
        QVERIFY(!connect_at_start->isChecked());
        connect_at_start->trigger();
        QVERIFY(connect_at_start->isChecked());
        QCOMPARE(button(window, 0, Column::connect)->text(), QString("Connect"));
    }
    Window_fixture window;
    QVERIFY(
        window.findChild<QAction *>(QStringLiteral("actionConnect_Units_at_Start"))->isChecked());
    QCOMPARE(window.row_count(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(
        button(window, 0, Column::connect)->text(), QString("Disconnect"), 10000);
    QVERIFY(window.settled(0));
}

void Test_reconnection::a_huge_remembered_list_is_cut_at_the_most_the_table_holds()
{
    constexpr int remembered = 100000;
    {
        QList<Remembered_unit> units;
        for (int i = 0; i < remembered; ++i) {
            Remembered_unit unit;
            unit.host_address = QStringLiteral("10.%1.%2.%3")
                                    .arg((i >> 16) & 0xFF)
                                    .arg((i >> 8) & 0xFF)
                                    .arg(i & 0xFF);
            units.append(unit);
        }
        QVERIFY(Viewer_settings().set_unit_rows(units));
    }
    Window_fixture window;
    QCOMPARE(window.row_count(), Device_table::max_rows);
    QCOMPARE(button(window, 0, Column::address)->text(), QString("10.0.0.0"));
    // One message says what was left out.
    QTRY_COMPARE_WITH_TIMEOUT(open_boxes(window).size(), 1, Event_wait::ms);
    const QString text = open_boxes(window).first()->text();
    QVERIFY2(text.contains(QString::number(Device_table::max_rows))
            && text.contains(QString::number(remembered - Device_table::max_rows)),
        qPrintable(text));
    // The rows are in tab order, row by row.
    QCOMPARE(
        button(window, 0, Column::cancel)->nextInFocusChain(), button(window, 1, Column::address));
    // Add New past the most refuses at once, with a box.
    Modal_box_answerer boxes;
    qobject_cast<QPushButton *>(table(window)->cellWidget(Device_table::max_rows, Column::address))
        ->click();
    QCOMPARE(boxes.boxes.size(), 1);
    QVERIFY(boxes.boxes.first().text.contains(QString::number(Device_table::max_rows)));
    QCOMPARE(window.row_count(), Device_table::max_rows);
}

void Test_reconnection::failures_to_connect_at_start_share_one_box()
{
    constexpr int missing = 20;
    QList<Remembered_unit> units;
    for (int i = 0; i < missing; ++i) {
        Remembered_unit unit;
        unit.kind = Address_kind::serial;
        unit.port_name = pty_dir.filePath(QStringLiteral("missing-%1").arg(i));
        units.append(unit);
    }
    QVERIFY(Viewer_settings().set_unit_rows(units));
    settings().setValue(QStringLiteral("connectUnitsAtStart"), true);
    Modal_box_answerer modal_boxes;
    Window_fixture window;
    QCOMPARE(window.row_count(), missing);
    QTRY_VERIFY_WITH_TIMEOUT(!open_boxes(window).isEmpty()
            && open_boxes(window).first()->text().count(QLatin1Char('\n')) == missing,
        Event_wait::ms);
    QCOMPARE(open_boxes(window).size(), 1);
    const QString text = open_boxes(window).first()->text();
    for (int i = 0; i < missing; ++i)
        QVERIFY2(
            text.contains(pty_dir.filePath(QStringLiteral("missing-%1").arg(i))), qPrintable(text));
    QVERIFY(modal_boxes.boxes.isEmpty());
    for (int r = 0; r < missing; ++r)
        QCOMPARE(button(window, r, Column::connect)->text(), QString("Connect"));
}

QTEST_MAIN(Test_reconnection)
#include "test_reconnection.moc"
