#include "window_driver.h"

#include "../support/modal_box_answerer.h"
#include "sim_process.h"

#include <QtTest>
#include <qcustomplot.h>

using namespace window_driver;

// Acquisition from the window against the real simulated unit: one unit, a refused start, an
// acquisition found at connection, Acquire All with a trigger master, and what the plot draws.
class TestAcquisition : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void acquire_and_stop_plots_every_sample_once();
    void refused_start();
    void acquisition_found_at_connection_is_taken_over();
    void acquire_all_starts_slaves_then_master();
    void acquire_all_without_a_master_starts_nothing();
    void second_unit_continues_from_the_first();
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
    static int add_connected(MainWindow &window, const Sim_process &sim, int unit)
    {
        const int row = add_row(window, {false, sim.units[unit].address}, sim.units[unit].port);
        if (!connect_row(window, row))
            return -1;
        // A faster stream than the data-log default keeps the test short.
        window.dcct_threads().at(row)->enqueue_command(6, QStringLiteral("200"));
        QTest::qWait(300);
        return row;
    }
    static bool acquire(MainWindow &window, int row)
    {
        button(window, row, Column::acquire)->click();
        return QTest::qWaitFor(
            [&] {
                return button(window, row, Column::acquire)->text() == QLatin1String("STOP ACQ");
            },
            10000);
    }

    // A fresh simulator for every test: a unit left acquiring by a failed test spoils no other.
    std::unique_ptr<Sim_process> sim_process;
    Sim_process &sim_ref() { return *sim_process; }
};

void TestAcquisition::initTestCase()
{
    switch_off_update_checks();
}

void TestAcquisition::init()
{
    forget_remembered_rows();
    sim_process = std::make_unique<Sim_process>();
    QVERIFY(sim_process->start({"--units", "3", "--port", "0", "--trigger-master", "2"}));
}

void TestAcquisition::cleanup()
{
    sim_process.reset();
}

void TestAcquisition::acquire_and_stop_plots_every_sample_once()
{
    Sim_process &sim = sim_ref();
    MainWindow window;
    window.show();
    const int row = add_connected(window, sim, 0);
    QVERIFY(row >= 0);
    Dcct_thread *thread = window.dcct_threads().at(row);
    const int requests_before = acquisition_requests(sim, 0).size();
    const std::shared_ptr<int> published = count_published(thread, this);
    button(window, row, Column::acquire)->click();
    // Nothing visible until the unit has answered.
    QCOMPARE(button(window, row, Column::acquire)->text(), QString("Acquire"));
    QTRY_COMPARE(button(window, row, Column::acquire)->text(), QString("STOP ACQ"));
    QCOMPARE(text_colour(button(window, row, Column::acquire)), QColor(Qt::blue));
    QTest::qWait(700);
    button(window, row, Column::acquire)->click();
    QCOMPARE(button(window, row, Column::acquire)->text(), QString("Acquire"));
    QCOMPARE(text_colour(button(window, row, Column::acquire)), QColor(Qt::black));
    QTRY_VERIFY(!thread->snapshot().acquiring);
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
    QCOMPARE(points->constBegin()->key, window.start_time());
    // Sample k is taken at k / frequency, the first at 0: no gap and no repeat from the second on.
    const double span
        = ((points->constEnd() - 1)->key - (points->constBegin() + 1)->key) * frequency;
    QCOMPARE(qRound(span) + 2, points->size());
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

void TestAcquisition::refused_start()
{
    Sim_process refusing;
    QVERIFY(refusing.start({"--nak-all", "--port", "0"}));
    MainWindow window;
    window.show();
    add_row(window, {false, refusing.units[0].address}, refusing.units[0].port);
    QVERIFY(connect_row(window, 0));
    Modal_box_answerer boxes;
    button(window, 0, Column::acquire)->click();
    QTRY_COMPARE_WITH_TIMEOUT(boxes.boxes.size(), 1, 5000);
    QCOMPARE(boxes.boxes[0].title, QString("Acquisition Error"));
    QCOMPARE(boxes.boxes[0].text, QString("Check SD-Card if you are saving data on it"));
    QCOMPARE(button(window, 0, Column::acquire)->text(), QString("Acquire"));
    QVERIFY(window.dcct_threads().first()->status_polling);
}

void TestAcquisition::acquisition_found_at_connection_is_taken_over()
{
    Sim_process &sim = sim_ref();
    MainWindow window;
    window.show();
    const int row = add_connected(window, sim, 1);
    QVERIFY(acquire(window, row));
    // Disconnect leaves the unit acquiring, printing off.
    button(window, row, Column::connect)->click();
    QTRY_VERIFY(!window.dcct_threads().at(row)->isRunning());
    QTRY_COMPARE(button(window, row, Column::connect)->text(), QString("Connect"));
    const int requests_before = acquisition_requests(sim, 1).size();
    button(window, row, Column::connect)->click();
    QTRY_COMPARE_WITH_TIMEOUT(
        button(window, row, Column::acquire)->text(), QString("STOP ACQ"), 10000);
    QCOMPARE(text_colour(button(window, row, Column::acquire)), QColor(Qt::blue));
    QTRY_VERIFY(acquisition_requests(sim, 1).mid(requests_before).contains("print:ON"));
    QTRY_VERIFY(graph(window, row, 0)->data()->size() > 10);
    QVERIFY(graph(window, row, 0)->visible());
    button(window, row, Column::acquire)->click();
    QTRY_VERIFY(!window.dcct_threads().at(row)->snapshot().acquiring);
}

void TestAcquisition::acquire_all_starts_slaves_then_master()
{
    Sim_process &sim = sim_ref();
    MainWindow window;
    window.show();
    for (int unit = 0; unit < 3; ++unit)
        QCOMPARE(add_connected(window, sim, unit), unit);
    QTRY_VERIFY(window.dcct_threads().at(2)->snapshot().trigger_out);
    QTest::qWait(300);
    QList<int> before;
    for (int unit = 0; unit < 3; ++unit)
        before.append(sim.logged_requests(unit).size());
    // When each row's Acquire action runs, counted from the press of Acquire All.
    QElapsedTimer since_press;
    QVector<qint64> pressed_at(3, -1);
    for (int row = 0; row < 3; ++row)
        connect(button(window, row, Column::acquire), &QPushButton::clicked, this,
            [&, row] { pressed_at[row] = since_press.elapsed(); });
    QPushButton *all = button(window, 3, Column::acquire);
    since_press.start();
    all->click();
    // The slaves' actions at once, in the press itself; the master's 90 ms later.
    QVERIFY(pressed_at[0] >= 0 && pressed_at[0] < 20);
    QVERIFY(pressed_at[1] >= 0 && pressed_at[1] < 20);
    QCOMPARE(pressed_at[2], qint64(-1));
    QTRY_VERIFY(pressed_at[2] >= 0);
    QVERIFY2(pressed_at[2] >= 85, qPrintable(QString::number(pressed_at[2])));
    QVERIFY(window.synchronised_start());
    QTRY_COMPARE_WITH_TIMEOUT(all->text(), QString("STOP ALL"), 3000);
    QCOMPARE(text_colour(all), QColor(Qt::blue));
    for (int row = 0; row < 3; ++row)
        QCOMPARE(button(window, row, Column::acquire)->text(), QString("STOP ACQ"));

    // Every unit was told to start; the threads send at their own ticks, so the wire order of
    // the starts is not fixed, only the order of the presses (checked above).
    for (int unit = 0; unit < 3; ++unit)
        QVERIFY(sim.logged_requests(unit).mid(before[unit]).contains("acq:ON"));

    Modal_box_answerer boxes;
    button(window, 0, Column::cancel)->click();
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].title, QString("Acquisition"));
    QCOMPARE(boxes.boxes[0].text, QString("Not allow in multiple acquisition in progress"));
    QCOMPARE(window.row_count(), 3);

    all->click(); // STOP ALL
    QTRY_COMPARE_WITH_TIMEOUT(window.synchronised_start(), false, 3000);
    QCOMPARE(all->text(), QString("Acquire All"));
    for (int unit = 0; unit < 3; ++unit)
        QVERIFY(sim.logged_requests(unit).mid(before[unit]).contains("acq:OFF"));
    button(window, 0, Column::cancel)->click();
    QCOMPARE(window.row_count(), 2);
    QCOMPARE(boxes.boxes.size(), 1);
}

void TestAcquisition::acquire_all_without_a_master_starts_nothing()
{
    Sim_process &sim = sim_ref();
    MainWindow window;
    window.show();
    QCOMPARE(add_connected(window, sim, 0), 0);
    QCOMPARE(add_connected(window, sim, 1), 1);
    const int before0 = sim.logged_requests(0).size();
    const int before1 = sim.logged_requests(1).size();
    Modal_box_answerer boxes;
    button(window, 2, Column::acquire)->click();
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].title, QString("Critical Error"));
    QCOMPARE(boxes.boxes[0].text, QString("None of KORVEX have Trigger output (i.e. is a Master)"));
    QVERIFY(!window.synchronised_start());
    QTest::qWait(1200);
    QVERIFY(!sim.logged_requests(0).mid(before0).contains("acq:ON"));
    QVERIFY(!sim.logged_requests(1).mid(before1).contains("acq:ON"));
    QCOMPARE(button(window, 2, Column::acquire)->text(), QString("Acquire All"));
}

void TestAcquisition::second_unit_continues_from_the_first()
{
    Sim_process &sim = sim_ref();
    MainWindow window;
    window.show();
    QCOMPARE(add_connected(window, sim, 0), 0);
    QCOMPARE(add_connected(window, sim, 1), 1);
    QVERIFY(acquire(window, 0));
    QTRY_VERIFY(graph(window, 0, 0)->data()->size() > 20);
    const double origin = window.start_time();
    QCOMPARE(graph(window, 0, 0)->data()->constBegin()->key, origin);
    QVERIFY(acquire(window, 1));
    QTRY_VERIFY(graph(window, 1, 0)->data()->size() > 0);
    // Started alone while the first acquires: same origin, continuing from its newest key.
    QCOMPARE(window.start_time(), origin);
    const double first_key = graph(window, 1, 0)->data()->constBegin()->key;
    QVERIFY(graph(window, 0, 0)->data()->findBegin(first_key, false)->key == first_key);
    QVERIFY(first_key > origin);
    for (int row : {0, 1})
        button(window, row, Column::acquire)->click();
    QTRY_VERIFY(!window.dcct_threads().at(0)->snapshot().acquiring
        && !window.dcct_threads().at(1)->snapshot().acquiring);
}

void TestAcquisition::temperature_graphs_follow_the_channel_set_data()
{
    // The unit's channel setting: head, external, ADC.
    QTest::addColumn<QString>("channels");
    QTest::addColumn<quint32>("acq_type");
    QTest::addColumn<QStringList>("legend_suffixes");
    QTest::newRow("current only") << "000" << 0u << QStringList {""};
    QTest::newRow("head and external") << "110" << 6u << QStringList {"", " Head.T", " Ext.T"};
    QTest::newRow("external and ADC: ADC first")
        << "011" << 3u << QStringList {"", " ADC T", " Ext.T"};
    QTest::newRow("all three") << "111" << 7u << QStringList {"", " Head.T", " Ext.T", " ADC T"};
}

void TestAcquisition::temperature_graphs_follow_the_channel_set()
{
    Sim_process &sim = sim_ref();
    QFETCH(QString, channels);
    QFETCH(quint32, acq_type);
    QFETCH(QStringList, legend_suffixes);
    MainWindow window;
    window.show();
    const int row = add_connected(window, sim, 0);
    Dcct_thread *thread = window.dcct_threads().at(row);
    thread->enqueue_command(54, channels);
    thread->enqueue_command(80);
    QTRY_COMPARE(thread->snapshot().acq_type, acq_type);
    const QString name = thread->snapshot().korvex_name;
    QVERIFY(acquire(window, row));
    QTRY_VERIFY(graph(window, row, 0)->data()->size() > 5);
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
    button(window, row, Column::acquire)->click();
    QTRY_VERIFY(!thread->snapshot().acquiring);
    thread->enqueue_command(54, QStringLiteral("110")); // back to the unit's default
    thread->enqueue_command(80);
    QTRY_COMPARE(thread->snapshot().acq_type, 6u);
}

void TestAcquisition::removing_a_middle_row_keeps_the_other_traces()
{
    Sim_process &sim = sim_ref();
    MainWindow window;
    window.show();
    for (int unit = 0; unit < 3; ++unit)
        QCOMPARE(add_connected(window, sim, unit), unit);
    QVERIFY(acquire(window, 0));
    QVERIFY(acquire(window, 2));
    QTRY_VERIFY(graph(window, 2, 0)->data()->size() > 10);
    QCPGraph *first = graph(window, 0, 0);
    QCPGraph *last = graph(window, 2, 0);
    button(window, 1, Column::cancel)->click();
    QCOMPARE(window.row_count(), 2);
    QCOMPARE(plot(window)->graphCount(), 8);
    QCOMPARE(graph(window, 0, 0), first);
    QCOMPARE(graph(window, 1, 0), last);
    const int size = last->data()->size();
    const double newest = (last->data()->constEnd() - 1)->key;
    QTRY_VERIFY(last->data()->size() > size + 10);
    // Its offset went with it: the trace goes on where it was.
    const double step = (last->data()->findBegin(newest, false) + 1)->key - newest;
    QVERIFY(step > 0 && step < 0.1);
    for (int row : {0, 1})
        button(window, row, Column::acquire)->click();
    QTRY_VERIFY(!window.dcct_threads().at(0)->snapshot().acquiring
        && !window.dcct_threads().at(1)->snapshot().acquiring);
}

void TestAcquisition::screenshot_of_two_live_units()
{
    Sim_process &sim = sim_ref();
    MainWindow window;
    window.setWindowTitle("KORVEX Viewer 2.0.0");
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(add_connected(window, sim, 0), 0);
    QCOMPARE(add_connected(window, sim, 2), 1);
    QVERIFY(acquire(window, 0));
    QTest::qWait(1500);
    QVERIFY(acquire(window, 1));
    QTest::qWait(4000);
    QVERIFY(graph(window, 1, 0)->data()->size() > 100);
    plot(window)->yAxis->rescale();
    plot(window)->yAxis->scaleRange(1.2);
    plot(window)->replot();
    QDir().mkpath(KORVEX_BINARY_DIR "/screenshots");
    QVERIFY(window.grab().save(KORVEX_BINARY_DIR "/screenshots/two-live-units.png"));
    for (int row : {0, 1})
        button(window, row, Column::acquire)->click();
    QTRY_VERIFY(!window.dcct_threads().at(0)->snapshot().acquiring
        && !window.dcct_threads().at(1)->snapshot().acquiring);
}

QTEST_MAIN(TestAcquisition)
#include "test_acquisition.moc"
