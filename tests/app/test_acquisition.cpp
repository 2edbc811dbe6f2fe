// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/app/window_fixture.h"

#include "tests/app/start_order_relay.h"
#include "tests/link/sim_process.h"
#include "tests/support/modal_box_answerer.h"

#include <QTcpSocket>
#include <QtTest>
#include <qcustomplot.h>

#include "tests/support/event_waits.h"
#include <cmath>

using namespace window_driver;

// Acquisition from the window against the real simulated unit: one unit, a refused start, an
// acquisition found at connection, Acquire All with a trigger master, and what the plot draws.
class Test_acquisition : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void acquire_and_stop_plots_every_sample_once();
    void refused_start();
    void acquisition_found_at_connection_is_taken_over();
    void acquire_all_starts_the_master_once_every_slave_has();
    void acquire_all_starts_only_the_idle_and_stop_all_stops_only_the_running();
    void a_new_acquire_all_button_shows_the_running_group();
    void acquire_all_face_follows_a_late_master();
    void unconfirmed_stop_says_so_data();
    void unconfirmed_stop_says_so();
    void unit_taken_over_is_drawn_when_it_took_its_samples_data();
    void unit_taken_over_is_drawn_when_it_took_its_samples();
    void unit_started_beside_a_slow_one_is_drawn_now();
    void reconnection_continues_the_trace_data();
    void reconnection_continues_the_trace();
    void units_started_together_share_one_time_base();
    void acquire_all_without_a_master_starts_nothing();
    void second_unit_keeps_the_time_origin();
    void temperature_graphs_follow_the_channel_set_data();
    void temperature_graphs_follow_the_channel_set();
    void removing_a_middle_row_keeps_the_other_traces();
    void screenshot_of_two_live_units();

private:
    static QCustomPlot *plot(MainWindow &window)
    {
        return window.findChild<QCustomPlot *>(QStringLiteral("customPlot"));
    }
    static QCPGraph *graph(MainWindow &window, int row, int which)
    {
        return plot(window)->graph(4 * row + which);
    }
    // Samples that the row's thread published, counted from now on.
    static std::shared_ptr<int> count_published(Dcct_thread *thread, QObject *context)
    {
        auto count = std::make_shared<int>(0);
        QObject::connect(
            thread, &Dcct_thread::samples_published, context,
            [count](const Sample_batch &batch) { *count += batch.size(); }, Qt::QueuedConnection);
        return count;
    }
    static QByteArrayList acquisition_requests(const Sim_process &sim, int unit)
    {
        QByteArrayList requests;
        for (const QByteArray &request : sim.logged_requests(unit))
            if (request.startsWith("freq:?") || request.startsWith("print:")
                || request.startsWith("acq:"))
                requests.append(request);
        return requests;
    }
    // The counters of every sample the row's thread publishes from now on, in order.
    static std::shared_ptr<QVector<quint64>> record_counters(Dcct_thread *thread, QObject *context)
    {
        auto counters = std::make_shared<QVector<quint64>>();
        QObject::connect(
            thread, &Dcct_thread::samples_published, context,
            [counters](const Sample_batch &batch) { *counters += batch.counter; },
            Qt::QueuedConnection);
        return counters;
    }
    static double now_s() { return QDateTime::currentMSecsSinceEpoch() / 1000.0; }
    // Checks every point of a current trace against the counters of the samples the link
    // published (matched from the newest on), for a unit at frequency whose acquisition started
    // between started_after and started_before (seconds since the epoch): the unit takes sample
    // k at k / frequency after its start, and each key must lie within one sample period of
    // that moment. Returns what is wrong, or nothing.
    static QString misplaced_point(const QCPGraph *graph, const QVector<quint64> &counters,
        double frequency, double started_after, double started_before)
    {
        const auto points = graph->data();
        const int n = points->size();
        if (n == 0 || n > counters.size())
            return QStringLiteral("%1 points for %2 samples").arg(n).arg(counters.size());
        const double period = 1.0 / frequency;
        for (int i = 0; i < n; ++i) {
            const double key = (points->constBegin() + i)->key;
            const double counter = double(counters[counters.size() - n + i]);
            const double earliest = started_after + counter * period;
            const double latest = started_before + counter * period;
            if (key < earliest - period || key > latest + period)
                return QStringLiteral("point %1 of %2 (sample %3) at %4, taken between %5 and %6")
                    .arg(i)
                    .arg(n)
                    .arg(counter)
                    .arg(key, 0, 'f', 3)
                    .arg(earliest, 0, 'f', 3)
                    .arg(latest, 0, 'f', 3);
        }
        return {};
    }
    // Starts a unit's acquisition at frequency over a connection of its own, as another program
    // would, and closes it again: the unit keeps acquiring. started_after and started_before
    // bound the moment the unit started.
    static bool start_elsewhere(const Sim_process &sim, int unit, const QByteArray &frequency,
        double &started_after, double &started_before)
    {
        QTcpSocket socket;
        socket.connectToHost(sim.units[unit].address, sim.units[unit].port.toUShort());
        if (!socket.waitForConnected(5000))
            return false;
        auto acknowledged = [&socket](const QByteArray &request) {
            socket.write(request + '\r');
            QByteArray received;
            while (socket.waitForReadyRead(5000)) {
                received += socket.readAll();
                for (QByteArray line : received.replace('\n', '\r').split('\r'))
                    if (line == "ACK")
                        return true;
            }
            return false;
        };
        if (!acknowledged("freq:" + frequency))
            return false;
        started_after = now_s();
        if (!acknowledged("acq:ON"))
            return false;
        started_before = now_s();
        socket.disconnectFromHost();
        return true;
    }
    // Connected, and streaming at 200 Hz once the acquisition starts.
    static int add_fast(Window_fixture &window, const Sim_process &sim, int unit)
    {
        const int row = window.add_connected(sim, unit);
        return row >= 0 && window.set_frequency(row, QStringLiteral("200")) ? row : -1;
    }

    // A fresh simulator for every test: a unit left acquiring by a failed test spoils no other.
    std::unique_ptr<Sim_process> sim_process;
    // Valid only between init and cleanup; a reference kept longer would dangle, because each test
    // gets a new process.
    Sim_process &sim_ref() { return *sim_process; }
};

void Test_acquisition::initTestCase()
{
    switch_off_update_checks();
}

void Test_acquisition::init()
{
    forget_remembered_rows();
    sim_process = std::make_unique<Sim_process>();
    QVERIFY(
        sim_process->start({"--units", "3", "--port", "0", "--trigger-master", "2", "--control"}));
}

void Test_acquisition::cleanup()
{
    sim_process.reset();
}

void Test_acquisition::acquire_and_stop_plots_every_sample_once()
{
    Sim_process &sim = sim_ref();
    Window_fixture window;
    const int row = add_fast(window, sim, 0);
    QVERIFY(row >= 0);
    Dcct_thread *thread = window.dcct_threads().at(row);
    const int requests_before = acquisition_requests(sim, 0).size();
    const std::shared_ptr<int> published = count_published(thread, this);
    const auto counters = record_counters(thread, this);
    const double clicked = now_s();
    button(window, row, Column::acquisition)->click();
    // Nothing visible until the unit has answered.
    QCOMPARE(button(window, row, Column::acquisition)->text(), QString("Acquire"));
    QTRY_COMPARE_WITH_TIMEOUT(
        button(window, row, Column::acquisition)->text(), QString("STOP ACQ"), Event_wait::ms);
    const double confirmed = now_s();
    QCOMPARE(text_colour(button(window, row, Column::acquisition)), QColor(Qt::blue));
    QTest::qWait(700);
    button(window, row, Column::acquisition)->click();
    // The button says what the unit confirmed: acquiring until it has answered the stop.
    QCOMPARE(button(window, row, Column::acquisition)->text(), QString("STOP ACQ"));
    QTRY_COMPARE_WITH_TIMEOUT(
        button(window, row, Column::acquisition)->text(), QString("Acquire"), Event_wait::ms);
    QCOMPARE(text_colour(button(window, row, Column::acquisition)), QColor(Qt::black));
    QVERIFY(!thread->snapshot().acquiring);
    QTest::qWait(400);

    const QByteArrayList requests = acquisition_requests(sim, 0).mid(requests_before);
    QCOMPARE(requests, (QByteArrayList {"freq:?", "print:ON", "acq:ON", "acq:OFF"}));
    // Every sample the link received is a point, once, the last buffer at the stop included.
    QCPGraph *current = graph(window, row, 0);
    QVERIFY(*published > 50);
    QCOMPARE(current->data()->size(), *published);
    const double frequency = thread->snapshot().frequency.toDouble();
    QCOMPARE(frequency, 200.0);
    auto points = current->data();
    // Each point at the moment the unit took its sample, none before the time origin.
    QVERIFY(points->constBegin()->key >= window.start_time());
    const QString wrong = misplaced_point(current, *counters, frequency, clicked, confirmed);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    // Sample k is taken at k / frequency: no gap and no repeat.
    const double span = ((points->constEnd() - 1)->key - points->constBegin()->key) * frequency;
    QCOMPARE(qRound(span) + 1, points->size());
    // A later batch of the same thread no longer reaches the trace.
    const int drawn = current->data()->size();
    Sample_batch late;
    late.unit = thread;
    late.counter = {20000};
    late.time = {late.time_base + 100.0};
    late.seconds = {100.0};
    late.current = {1.0};
    late.status = {0};
    emit thread->samples_published(late);
    QTest::qWait(100);
    QCOMPARE(current->data()->size(), drawn);
}

void Test_acquisition::refused_start()
{
    Sim_process refusing;
    QVERIFY(refusing.start({"--nak-all", "--port", "0"}));
    Window_fixture window;
    QCOMPARE(window.add_connected(refusing, 0), 0);
    Modal_box_answerer boxes;
    button(window, 0, Column::acquisition)->click();
    QTRY_COMPARE_WITH_TIMEOUT(boxes.boxes.size(), 1, 5000);
    QCOMPARE(boxes.boxes[0].title, QString("Acquisition Error"));
    // The unit told no name: its address names it.
    QCOMPARE(boxes.boxes[0].text,
        refusing.units[0].address
            + " did not start acquiring.\nCheck SD-Card if you are saving data on it");
    QCOMPARE(button(window, 0, Column::acquisition)->text(), QString("Acquire"));
    QVERIFY(window.dcct_threads().first()->status_polling);
}

void Test_acquisition::acquisition_found_at_connection_is_taken_over()
{
    Sim_process &sim = sim_ref();
    Window_fixture window;
    const int row = add_fast(window, sim, 1);
    QVERIFY(window.acquire(row));
    // Disconnect leaves the unit acquiring, printing off.
    button(window, row, Column::connect)->click();
    QTRY_VERIFY_WITH_TIMEOUT(!window.dcct_threads().at(row)->isRunning(), Event_wait::ms);
    QTRY_COMPARE_WITH_TIMEOUT(
        button(window, row, Column::connect)->text(), QString("Connect"), Event_wait::ms);
    const int requests_before = acquisition_requests(sim, 1).size();
    button(window, row, Column::connect)->click();
    QTRY_COMPARE_WITH_TIMEOUT(
        button(window, row, Column::acquisition)->text(), QString("STOP ACQ"), 10000);
    QCOMPARE(text_colour(button(window, row, Column::acquisition)), QColor(Qt::blue));
    QTRY_VERIFY_WITH_TIMEOUT(
        acquisition_requests(sim, 1).mid(requests_before).contains("print:ON"), Event_wait::ms);
    QTRY_VERIFY_WITH_TIMEOUT(graph(window, row, 0)->data()->size() > 10, Event_wait::ms);
    QVERIFY(graph(window, row, 0)->visible());
    button(window, row, Column::acquisition)->click();
    QTRY_VERIFY_WITH_TIMEOUT(!window.dcct_threads().at(row)->snapshot().acquiring, Event_wait::ms);
}

void Test_acquisition::acquire_all_starts_the_master_once_every_slave_has()
{
    Sim_process &sim = sim_ref();
    // Each unit is reached through a relay that records the starts and their answers as they
    // pass.
    QStringList events;
    std::vector<std::unique_ptr<Start_order_relay>> relays;
    for (int unit = 0; unit < 3; ++unit) {
        relays.push_back(std::make_unique<Start_order_relay>(
            unit, sim.units[unit].address, sim.units[unit].port.toUShort(), &events));
        QVERIFY(relays.back()->listen());
    }
    Window_fixture window;
    for (int unit = 0; unit < 3; ++unit) {
        add_row(window, {false, "127.0.0.1"}, relays[size_t(unit)]->listening_port());
        QVERIFY(connect_row(window, unit));
        window.dcct_threads().at(unit)->enqueue_command(
            Command_id::set_frequency, QStringLiteral("200"));
    }
    QTRY_VERIFY_WITH_TIMEOUT(window.dcct_threads().at(2)->snapshot().trigger_out, Event_wait::ms);
    QTest::qWait(300);
    QList<int> before;
    for (int unit = 0; unit < 3; ++unit)
        before.append(sim.logged_requests(unit).size());
    // Slow slaves: the master must not start before both have confirmed.
    QVERIFY(sim.order("0 late 400 0"));
    QVERIFY(sim.order("1 late 250 0"));
    QPushButton *all = button(window, 3, Column::acquisition);
    all->click();
    QVERIFY(window.synchronised_start());
    for (int row = 0; row < 3; ++row)
        QTRY_COMPARE_WITH_TIMEOUT(
            button(window, row, Column::acquisition)->text(), QString("STOP ACQ"), 15000);
    const int master_start = events.indexOf("2 acq:ON");
    QVERIFY2(master_start >= 0, qPrintable(events.join(", ")));
    for (const QString slave_answer : {"0 ACK", "1 ACK"}) {
        const int answered = events.indexOf(slave_answer);
        QVERIFY2(answered >= 0 && answered < master_start, qPrintable(events.join(", ")));
    }
    QCOMPARE(events.count("2 acq:ON"), 1);
    QTRY_COMPARE_WITH_TIMEOUT(all->text(), QString("STOP ALL"), Event_wait::ms);
    QCOMPARE(text_colour(all), QColor(Qt::blue));

    Modal_box_answerer boxes;
    button(window, 0, Column::cancel)->click();
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].title, QString("Acquisition"));
    QCOMPARE(boxes.boxes[0].text, QString("Not allow in multiple acquisition in progress"));
    QCOMPARE(window.row_count(), 3);

    all->click(); // STOP ALL
    QTRY_COMPARE_WITH_TIMEOUT(window.synchronised_start(), false, 10000);
    QCOMPARE(all->text(), QString("Acquire All"));
    for (int unit = 0; unit < 3; ++unit)
        QVERIFY(sim.logged_requests(unit).mid(before[unit]).contains("acq:OFF"));
    QVERIFY(sim.order("0 late 0 0"));
    QVERIFY(sim.order("1 late 0 0"));
    button(window, 0, Column::cancel)->click();
    QCOMPARE(window.row_count(), 2);
    // The row of a connected unit goes after a question, and no other box.
    QCOMPARE(boxes.boxes.size(), 2);
    QCOMPARE(boxes.boxes[1].icon, QMessageBox::Question);
}

void Test_acquisition::acquire_all_starts_only_the_idle_and_stop_all_stops_only_the_running()
{
    Sim_process &sim = sim_ref();
    Window_fixture window;
    for (int unit = 0; unit < 3; ++unit)
        QCOMPARE(add_fast(window, sim, unit), unit);
    QTRY_VERIFY_WITH_TIMEOUT(window.dcct_threads().at(2)->snapshot().trigger_out, Event_wait::ms);
    QVERIFY(window.acquire(0));
    QTRY_VERIFY_WITH_TIMEOUT(graph(window, 0, 0)->data()->size() > 10, Event_wait::ms);
    const double first_key = graph(window, 0, 0)->data()->constBegin()->key;
    QPushButton *all = button(window, 3, Column::acquisition);
    QCOMPARE(all->text(), QString("Acquire All"));
    const int sent0 = sim.logged_requests(0).size();
    all->click();
    // A second press while the starts are on their way starts nothing twice and stops nothing.
    all->click();
    QTRY_COMPARE_WITH_TIMEOUT(all->text(), QString("STOP ALL"), 10000);
    for (int row = 0; row < 3; ++row)
        QCOMPARE(button(window, row, Column::acquisition)->text(), QString("STOP ACQ"));
    for (int unit = 1; unit < 3; ++unit)
        QCOMPARE(acquisition_requests(sim, unit).count("acq:ON"), 1);
    // The unit that acquired already was left alone, its trace too.
    QVERIFY(acquisition_requests(sim, 0).mid(sent0).isEmpty());
    QCOMPARE(graph(window, 0, 0)->data()->constBegin()->key, first_key);

    // One unit stopped on its own: STOP ALL no longer fits, Acquire All starts only that one.
    button(window, 1, Column::acquisition)->click();
    QTRY_COMPARE_WITH_TIMEOUT(
        button(window, 1, Column::acquisition)->text(), QString("Acquire"), Event_wait::ms);
    QTRY_COMPARE_WITH_TIMEOUT(all->text(), QString("Acquire All"), Event_wait::ms);
    QList<int> before;
    for (int unit = 0; unit < 3; ++unit)
        before.append(acquisition_requests(sim, unit).size());
    all->click();
    QTRY_COMPARE_WITH_TIMEOUT(all->text(), QString("STOP ALL"), 10000);
    QVERIFY(acquisition_requests(sim, 0).mid(before[0]).isEmpty());
    QCOMPARE(acquisition_requests(sim, 1).mid(before[1]),
        (QByteArrayList {"freq:?", "print:ON", "acq:ON"}));
    QVERIFY(acquisition_requests(sim, 2).mid(before[2]).isEmpty());

    for (int unit = 0; unit < 3; ++unit)
        before[unit] = acquisition_requests(sim, unit).size();
    all->click(); // STOP ALL
    all->click(); // again before the answers: nothing is started
    QTRY_COMPARE_WITH_TIMEOUT(all->text(), QString("Acquire All"), 10000);
    for (int row = 0; row < 3; ++row)
        QTRY_COMPARE_WITH_TIMEOUT(
            button(window, row, Column::acquisition)->text(), QString("Acquire"), Event_wait::ms);
    QTest::qWait(300);
    for (int unit = 0; unit < 3; ++unit)
        QCOMPARE(acquisition_requests(sim, unit).mid(before[unit]), QByteArrayList {"acq:OFF"});
}

void Test_acquisition::a_new_acquire_all_button_shows_the_running_group()
{
    Sim_process &sim = sim_ref();
    Window_fixture window;
    QCOMPARE(add_fast(window, sim, 0), 0);
    QCOMPARE(add_fast(window, sim, 2), 1);
    QTRY_VERIFY_WITH_TIMEOUT(window.dcct_threads().at(1)->snapshot().trigger_out, Event_wait::ms);
    button(window, 2, Column::acquisition)->click();
    QTRY_COMPARE_WITH_TIMEOUT(
        button(window, 2, Column::acquisition)->text(), QString("STOP ALL"), 10000);
    // A row added meanwhile, not connected: the new button shows the units as they are.
    add_row(window, {false, "127.0.0.254"});
    QCOMPARE(window.row_count(), 3);
    QPushButton *all = button(window, 3, Column::acquisition);
    QTRY_COMPARE_WITH_TIMEOUT(all->text(), QString("STOP ALL"), Event_wait::ms);
    QCOMPARE(text_colour(all), QColor(Qt::blue));
    Modal_box_answerer boxes;
    all->click();
    QTRY_COMPARE_WITH_TIMEOUT(all->text(), QString("Acquire All"), 10000);
    for (int row = 0; row < 2; ++row)
        QTRY_COMPARE_WITH_TIMEOUT(
            button(window, row, Column::acquisition)->text(), QString("Acquire"), Event_wait::ms);
    QCOMPARE(button(window, 2, Column::acquisition)->text(), QString("Acquire"));
    QVERIFY(boxes.boxes.isEmpty());
}

void Test_acquisition::acquire_all_face_follows_a_late_master()
{
    Sim_process &sim = sim_ref();
    Window_fixture window;
    for (int unit = 0; unit < 3; ++unit)
        QCOMPARE(add_fast(window, sim, unit), unit);
    QTRY_VERIFY_WITH_TIMEOUT(window.dcct_threads().at(2)->snapshot().trigger_out, Event_wait::ms);
    // The master confirms well after a second: later than any fixed check would wait.
    QVERIFY(sim.order("2 late 900 0"));
    QPushButton *all = button(window, 3, Column::acquisition);
    all->click();
    QTRY_COMPARE_WITH_TIMEOUT(
        button(window, 2, Column::acquisition)->text(), QString("STOP ACQ"), 15000);
    QTRY_COMPARE_WITH_TIMEOUT(all->text(), QString("STOP ALL"), Event_wait::ms);
    QList<int> before;
    for (int unit = 0; unit < 3; ++unit)
        before.append(acquisition_requests(sim, unit).size());
    all->click();
    QTRY_COMPARE_WITH_TIMEOUT(all->text(), QString("Acquire All"), 15000);
    for (int row = 0; row < 3; ++row)
        QTRY_COMPARE_WITH_TIMEOUT(
            button(window, row, Column::acquisition)->text(), QString("Acquire"), 10000);
    for (int unit = 0; unit < 3; ++unit)
        QCOMPARE(acquisition_requests(sim, unit).mid(before[unit]), QByteArrayList {"acq:OFF"});
    QVERIFY(sim.order("2 late 0 0"));
}

void Test_acquisition::unconfirmed_stop_says_so_data()
{
    QTest::addColumn<bool>("serial");
    // clang-format off
    QTest::newRow("TCP") << false;
    QTest::newRow("pseudo-terminal") << true;
    // clang-format on
}

void Test_acquisition::unconfirmed_stop_says_so()
{
    QFETCH(bool, serial);
    Sim_process sim;
    QVERIFY(Window_fixture::start_sim(sim, serial, {"--control"}));
    Window_fixture window;
    window.add_unit(sim, 0);
    Dcct_thread *thread = window.dcct_threads().at(0);
    thread->reply_timeout = 1000;
    QVERIFY(connect_row(window, 0));
    thread->enqueue_command(Command_id::set_frequency, QStringLiteral("200"));
    QTRY_VERIFY_WITH_TIMEOUT(thread->snapshot().korvex_name != "-", Event_wait::ms);
    const QString name = thread->snapshot().korvex_name;
    QVERIFY(window.acquire(0));
    QTRY_VERIFY_WITH_TIMEOUT(graph(window, 0, 0)->data()->size() > 10, Event_wait::ms);

    // The answer to the stop misses the time-out by half of it.
    QVERIFY(sim.order("0 late 1500 1"));
    Modal_box_answerer boxes;
    QPushButton *acquire_button = button(window, 0, Column::acquisition);
    acquire_button->click();
    QTRY_COMPARE_WITH_TIMEOUT(boxes.boxes.size(), 1, 10000);
    QCOMPARE(boxes.boxes[0].title, QString("Acquisition Error"));
    // Two units may share a name: the address tells which.
    QVERIFY2(boxes.boxes[0].text.startsWith(
                 name + " (" + thread->address.text() + ") did not confirm the stop"),
        qPrintable(boxes.boxes[0].text));
    QCOMPARE(acquire_button->text(), QString("STOP ACQ"));
    QCOMPARE(text_colour(acquire_button), QColor(Qt::blue));
    QVERIFY(thread->snapshot().acquiring);

    // Pressed again, the stop goes out again and, confirmed this time (the unit answers in
    // order: the late answer first), shows Acquire.
    acquire_button->click();
    QTRY_COMPARE_WITH_TIMEOUT(acquire_button->text(), QString("Acquire"), 10000);
    QVERIFY(!thread->snapshot().acquiring);
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(sim.logged_requests(0).count("acq:OFF"), 2);
}

void Test_acquisition::unit_taken_over_is_drawn_when_it_took_its_samples_data()
{
    QTest::addColumn<bool>("another_acquires");
    // clang-format off
    QTest::newRow("alone") << false;
    QTest::newRow("while another unit acquires") << true;
    // clang-format on
}

void Test_acquisition::unit_taken_over_is_drawn_when_it_took_its_samples()
{
    QFETCH(bool, another_acquires);
    Sim_process &sim = sim_ref();
    Window_fixture window;
    QCOMPARE(add_fast(window, sim, 0), 0);
    if (another_acquires) {
        QVERIFY(window.acquire(0));
        QTRY_VERIFY_WITH_TIMEOUT(graph(window, 0, 0)->data()->size() > 10, Event_wait::ms);
    }
    double started_after = 0.0;
    double started_before = 0.0;
    QVERIFY(start_elsewhere(sim, 1, "5", started_after, started_before));
    // Well into its acquisition when the viewer meets it.
    QTest::qWait(2500);
    const int row = window.add_unit(sim, 1);
    Dcct_thread *thread = window.dcct_threads().at(row);
    const auto times = record_counters(thread, this);
    button(window, row, Column::connect)->click();
    QTRY_COMPARE_WITH_TIMEOUT(
        button(window, row, Column::acquisition)->text(), QString("STOP ACQ"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(graph(window, row, 0)->data()->size() >= 6, 10000);
    button(window, row, Column::acquisition)->click();
    QTRY_COMPARE_WITH_TIMEOUT(
        button(window, row, Column::acquisition)->text(), QString("Acquire"), Event_wait::ms);
    const QString wrong
        = misplaced_point(graph(window, row, 0), *times, 5.0, started_after, started_before);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    if (another_acquires) {
        button(window, 0, Column::acquisition)->click();
        QTRY_VERIFY_WITH_TIMEOUT(
            !window.dcct_threads().at(0)->snapshot().acquiring, Event_wait::ms);
    }
}

void Test_acquisition::unit_started_beside_a_slow_one_is_drawn_now()
{
    Sim_process &sim = sim_ref();
    Window_fixture window;
    QCOMPARE(add_fast(window, sim, 0), 0);
    QCOMPARE(add_fast(window, sim, 1), 1);
    // One sample every ten seconds: its trace has hardly anything yet.
    window.dcct_threads().at(0)->enqueue_command(Command_id::set_frequency, QStringLiteral("0.1"));
    window.dcct_threads().at(0)->enqueue_command(Command_id::query_frequency);
    QTRY_COMPARE_WITH_TIMEOUT(
        window.dcct_threads().at(0)->snapshot().frequency.toDouble(), 0.1, Event_wait::ms);
    QVERIFY(window.acquire(0));
    QTest::qWait(1500);
    const auto times = record_counters(window.dcct_threads().at(1), this);
    const double clicked = now_s();
    button(window, 1, Column::acquisition)->click();
    QTRY_COMPARE_WITH_TIMEOUT(
        button(window, 1, Column::acquisition)->text(), QString("STOP ACQ"), Event_wait::ms);
    const double confirmed = now_s();
    QTRY_VERIFY_WITH_TIMEOUT(graph(window, 1, 0)->data()->size() > 50, Event_wait::ms);
    for (int row : {0, 1})
        button(window, row, Column::acquisition)->click();
    QTRY_VERIFY_WITH_TIMEOUT(!window.dcct_threads().at(0)->snapshot().acquiring
            && !window.dcct_threads().at(1)->snapshot().acquiring,
        Event_wait::ms);
    QTRY_COMPARE_WITH_TIMEOUT(
        button(window, 1, Column::acquisition)->text(), QString("Acquire"), Event_wait::ms);
    const QString wrong = misplaced_point(graph(window, 1, 0), *times, 200.0, clicked, confirmed);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void Test_acquisition::reconnection_continues_the_trace_data()
{
    QTest::addColumn<bool>("serial");
    // clang-format off
    QTest::newRow("TCP") << false;
    QTest::newRow("pseudo-terminal") << true;
    // clang-format on
}

void Test_acquisition::reconnection_continues_the_trace()
{
    QFETCH(bool, serial);
    Sim_process sim;
    QVERIFY(Window_fixture::start_sim(sim, serial));
    Window_fixture window;
    QCOMPARE(window.add_connected(sim, 0), 0);
    Dcct_thread *thread = window.dcct_threads().at(0);
    thread->enqueue_command(Command_id::set_frequency, QStringLiteral("5"));
    thread->enqueue_command(Command_id::query_frequency);
    QTRY_COMPARE_WITH_TIMEOUT(thread->snapshot().frequency.toDouble(), 5.0, Event_wait::ms);
    const auto times = record_counters(thread, this);
    const double clicked = now_s();
    button(window, 0, Column::acquisition)->click();
    QTRY_COMPARE_WITH_TIMEOUT(
        button(window, 0, Column::acquisition)->text(), QString("STOP ACQ"), Event_wait::ms);
    const double confirmed = now_s();
    QCPGraph *current = graph(window, 0, 0);
    QTRY_VERIFY_WITH_TIMEOUT(current->data()->size() >= 5, 10000);

    // Disconnect leaves the unit acquiring; Connect takes the same acquisition over.
    button(window, 0, Column::connect)->click();
    QTRY_VERIFY_WITH_TIMEOUT(!thread->isRunning(), Event_wait::ms);
    // Everything the ended link published has been drawn.
    QCoreApplication::sendPostedEvents();
    const int before = current->data()->size();
    const double first_key = current->data()->constBegin()->key;
    const double last_key = (current->data()->constEnd() - 1)->key;
    // The samples the unit takes while no one listens are not drawn: the times recorded must
    // match the points again, so the recorder starts anew with the new link.
    const auto times_after = record_counters(thread, this);
    QVERIFY(connect_row(window, 0));
    QTRY_COMPARE_WITH_TIMEOUT(
        button(window, 0, Column::acquisition)->text(), QString("STOP ACQ"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(current->data()->size() >= before + 5, 10000);
    button(window, 0, Column::acquisition)->click();
    QTRY_COMPARE_WITH_TIMEOUT(
        button(window, 0, Column::acquisition)->text(), QString("Acquire"), Event_wait::ms);

    // The points from before are kept and the trace goes on after them.
    QCOMPARE(current->data()->constBegin()->key, first_key);
    QCOMPARE((current->data()->constBegin() + before - 1)->key, last_key);
    QVERIFY((current->data()->constBegin() + before)->key > last_key);
    QVector<quint64> all_counters = times->mid(0, times->size() - times_after->size());
    all_counters = all_counters.mid(all_counters.size() - before) + *times_after;
    const QString wrong = misplaced_point(current, all_counters, 5.0, clicked, confirmed);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void Test_acquisition::units_started_together_share_one_time_base()
{
    Sim_process &sim = sim_ref();
    Window_fixture window;
    for (int unit = 0; unit < 3; ++unit)
        QCOMPARE(add_fast(window, sim, unit), unit);
    QTRY_VERIFY_WITH_TIMEOUT(window.dcct_threads().at(2)->snapshot().trigger_out, Event_wait::ms);
    // The slaves wait for the master's trigger.
    for (int row : {0, 1}) {
        Dcct_thread *thread = window.dcct_threads().at(row);
        thread->enqueue_command(Command_id::set_trigger, QStringLiteral("IN"));
        thread->enqueue_command(Command_id::query_trigger);
        QTRY_VERIFY_WITH_TIMEOUT(thread->snapshot().trigger_in, Event_wait::ms);
    }
    QList<std::shared_ptr<QVector<quint64>>> counters;
    for (int row = 0; row < 3; ++row)
        counters.append(record_counters(window.dcct_threads().at(row), this));
    QPushButton *all = button(window, 3, Column::acquisition);
    const double pressed = now_s();
    all->click();
    for (int row = 0; row < 3; ++row)
        QTRY_COMPARE_WITH_TIMEOUT(
            button(window, row, Column::acquisition)->text(), QString("STOP ACQ"), 10000);
    const double confirmed = now_s();
    for (int row = 0; row < 3; ++row)
        QTRY_VERIFY_WITH_TIMEOUT(graph(window, row, 0)->data()->size() > 50, Event_wait::ms);
    QTRY_COMPARE_WITH_TIMEOUT(all->text(), QString("STOP ALL"), Event_wait::ms);
    all->click();
    for (int row = 0; row < 3; ++row)
        QTRY_COMPARE_WITH_TIMEOUT(
            button(window, row, Column::acquisition)->text(), QString("Acquire"), 10000);

    QList<double> bases;
    for (int row = 0; row < 3; ++row) {
        const QCPGraph *current = graph(window, row, 0);
        const QString wrong = misplaced_point(current, *counters[row], 200.0, pressed, confirmed);
        QVERIFY2(wrong.isEmpty(), qPrintable(QString("row %1: %2").arg(row).arg(wrong)));
        const QVector<quint64> &published = *counters[row];
        const double first_counter = double(published[published.size() - current->dataCount()]);
        bases.append(current->data()->constBegin()->key - first_counter / 200.0);
    }
    // One counter origin for the three: the slaves started with the master's trigger.
    for (int row : {0, 1})
        QVERIFY2(qAbs(bases[row] - bases[2]) < 1e-6,
            qPrintable(QString("row %1 %2 s from the master").arg(row).arg(bases[row] - bases[2])));
}

void Test_acquisition::acquire_all_without_a_master_starts_nothing()
{
    Sim_process &sim = sim_ref();
    Window_fixture window;
    QCOMPARE(add_fast(window, sim, 0), 0);
    QCOMPARE(add_fast(window, sim, 1), 1);
    const int before0 = sim.logged_requests(0).size();
    const int before1 = sim.logged_requests(1).size();
    Modal_box_answerer boxes;
    button(window, 2, Column::acquisition)->click();
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].title, QString("Critical Error"));
    QCOMPARE(boxes.boxes[0].text, QString("None of KORVEX have Trigger output (i.e. is a Master)"));
    QVERIFY(!window.synchronised_start());
    QTest::qWait(1200);
    QVERIFY(!sim.logged_requests(0).mid(before0).contains("acq:ON"));
    QVERIFY(!sim.logged_requests(1).mid(before1).contains("acq:ON"));
    QCOMPARE(button(window, 2, Column::acquisition)->text(), QString("Acquire All"));
}

void Test_acquisition::second_unit_keeps_the_time_origin()
{
    Sim_process &sim = sim_ref();
    Window_fixture window;
    QCOMPARE(add_fast(window, sim, 0), 0);
    QCOMPARE(add_fast(window, sim, 1), 1);
    QVERIFY(window.acquire(0));
    QTRY_VERIFY_WITH_TIMEOUT(graph(window, 0, 0)->data()->size() > 20, Event_wait::ms);
    const double origin = window.start_time();
    QVERIFY(graph(window, 0, 0)->data()->constBegin()->key >= origin);
    const QCPRange view = plot(window)->xAxis->range();
    QVERIFY(window.acquire(1));
    QTRY_VERIFY_WITH_TIMEOUT(graph(window, 1, 0)->data()->size() > 0, Event_wait::ms);
    // Started alone while the first acquires: the origin and the view stay.
    QCOMPARE(window.start_time(), origin);
    QVERIFY(plot(window)->xAxis->range().lower >= view.lower);
    QVERIFY(graph(window, 1, 0)->data()->constBegin()->key
        > graph(window, 0, 0)->data()->constBegin()->key);
    for (int row : {0, 1})
        button(window, row, Column::acquisition)->click();
    QTRY_VERIFY_WITH_TIMEOUT(!window.dcct_threads().at(0)->snapshot().acquiring
            && !window.dcct_threads().at(1)->snapshot().acquiring,
        Event_wait::ms);
}

void Test_acquisition::temperature_graphs_follow_the_channel_set_data()
{
    // The unit's channel setting: head, external, ADC.
    QTest::addColumn<QString>("channels");
    QTest::addColumn<quint32>("acq_type");
    QTest::addColumn<QStringList>("legend_suffixes");
    // clang-format off
    QTest::newRow("current only") << "000" << 0u << QStringList {""};
    QTest::newRow("head and external") << "110" << 6u << QStringList {"", " Head.T", " Ext.T"};
    QTest::newRow("external and ADC: ADC first") << "011" << 3u << QStringList {"", " ADC T", " Ext.T"};
    QTest::newRow("all three") << "111" << 7u << QStringList {"", " Head.T", " Ext.T", " ADC T"};
    // clang-format on
}

void Test_acquisition::temperature_graphs_follow_the_channel_set()
{
    Sim_process &sim = sim_ref();
    QFETCH(QString, channels);
    QFETCH(quint32, acq_type);
    QFETCH(QStringList, legend_suffixes);
    Window_fixture window;
    const int row = add_fast(window, sim, 0);
    Dcct_thread *thread = window.dcct_threads().at(row);
    thread->enqueue_command(Command_id::set_acq_type, channels);
    thread->enqueue_command(Command_id::query_status);
    QTRY_COMPARE_WITH_TIMEOUT(thread->snapshot().acq_type, acq_type, Event_wait::ms);
    const QString name = thread->snapshot().korvex_name;
    QVERIFY(window.acquire(row));
    QTRY_VERIFY_WITH_TIMEOUT(graph(window, row, 0)->data()->size() > 5, Event_wait::ms);
    // Graphs of a row: current, external, head, ADC; each temperature by its bit.
    const QList<quint32> bits {0, Channel::ext, Channel::head, Channel::adc};
    QTest::qWait(200);
    for (int which = 1; which < 4; ++which) {
        const bool shown = acq_type & bits[which];
        QCOMPARE(graph(window, row, which)->visible(), shown);
        QCOMPARE(graph(window, row, which)->data()->isEmpty(), !shown);
    }
    QCPLegend *legend = plot(window)->legend;
    QStringList names;
    for (int i = 0; i < legend->itemCount(); ++i)
        names.append(qobject_cast<QCPPlottableLegendItem *>(legend->item(i))->plottable()->name());
    QStringList expected;
    for (const QString &suffix : legend_suffixes)
        expected.append(name + suffix);
    QCOMPARE(names, expected);
    button(window, row, Column::acquisition)->click();
    QTRY_VERIFY_WITH_TIMEOUT(!thread->snapshot().acquiring, Event_wait::ms);
    thread->enqueue_command(
        Command_id::set_acq_type, QStringLiteral("110")); // back to the unit's default
    thread->enqueue_command(Command_id::query_status);
    QTRY_COMPARE_WITH_TIMEOUT(thread->snapshot().acq_type, 6u, Event_wait::ms);
}

void Test_acquisition::removing_a_middle_row_keeps_the_other_traces()
{
    Sim_process &sim = sim_ref();
    Window_fixture window;
    for (int unit = 0; unit < 3; ++unit)
        QCOMPARE(add_fast(window, sim, unit), unit);
    QVERIFY(window.acquire(0));
    QVERIFY(window.acquire(2));
    QTRY_VERIFY_WITH_TIMEOUT(graph(window, 2, 0)->data()->size() > 10, Event_wait::ms);
    QCPGraph *first = graph(window, 0, 0);
    QCPGraph *last = graph(window, 2, 0);
    {
        // The row of a connected unit goes after a question.
        Modal_box_answerer remove(QMessageBox::Ok);
        button(window, 1, Column::cancel)->click();
        QCOMPARE(remove.boxes.size(), 1);
    }
    QCOMPARE(window.row_count(), 2);
    QCOMPARE(plot(window)->graphCount(), 8);
    QCOMPARE(graph(window, 0, 0), first);
    QCOMPARE(graph(window, 1, 0), last);
    const int size = last->data()->size();
    const double newest = (last->data()->constEnd() - 1)->key;
    QTRY_VERIFY_WITH_TIMEOUT(last->data()->size() > size + 10, Event_wait::ms);
    // Its offset went with it: the trace goes on where it was.
    const double step = (last->data()->findBegin(newest, false) + 1)->key - newest;
    QVERIFY(step > 0 && step < 0.1);
    for (int row : {0, 1})
        button(window, row, Column::acquisition)->click();
    QTRY_VERIFY_WITH_TIMEOUT(!window.dcct_threads().at(0)->snapshot().acquiring
            && !window.dcct_threads().at(1)->snapshot().acquiring,
        Event_wait::ms);
}

void Test_acquisition::screenshot_of_two_live_units()
{
    Sim_process &sim = sim_ref();
    Window_fixture window;
    window.setWindowTitle("KORVEX Viewer 2.0.0");
    QVERIFY(window.exposed());
    QCOMPARE(add_fast(window, sim, 0), 0);
    QCOMPARE(add_fast(window, sim, 2), 1);
    QVERIFY(window.acquire(0));
    QTest::qWait(1500);
    QVERIFY(window.acquire(1));
    QTest::qWait(4000);
    QVERIFY(graph(window, 1, 0)->data()->size() > 100);
    plot(window)->yAxis->rescale();
    plot(window)->yAxis->scaleRange(1.2);
    plot(window)->replot();
    QDir().mkpath(KORVEX_BINARY_DIR "/screenshots");
    QVERIFY(window.grab().save(KORVEX_BINARY_DIR "/screenshots/two-live-units.png"));
    for (int row : {0, 1})
        button(window, row, Column::acquisition)->click();
    QTRY_VERIFY_WITH_TIMEOUT(!window.dcct_threads().at(0)->snapshot().acquiring
            && !window.dcct_threads().at(1)->snapshot().acquiring,
        Event_wait::ms);
}

QTEST_MAIN(Test_acquisition)
#include "test_acquisition.moc"
