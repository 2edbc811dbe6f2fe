// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/main_window.h"
#include "plot/recording_opener.h"
#include "plot/summary_graph.h"
#include "tests/app/window_fixture.h"
#include "tests/link/sim_process.h"
#include "tests/plot/plot_events.h"
#include "tests/plot/save_dialog_answerer.h"
#include "tests/record/recording_files.h"

#include "tests/support/event_waits.h"
#include "tests/support/process_memory.h"
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <qcustomplot.h>

#include <sys/stat.h>

using Recording_files::Spec;

namespace {

// Answers the open dialog with files (quoted in the name field, as the operator types
// several), or cancels it when there are none; records and closes every message box.
class Open_dialog_answerer : public QObject
{
public:
    // One message box as it was shown, copied while it was still open because the widget may be
    // gone once it is closed.
    struct Box
    {
        QString title;
        QString text;
        QMessageBox::Icon icon;
    };

    // Polls every 10 ms, because a modal dialog runs its own event loop inside the call that opens
    // it and the test cannot act until that call returns. The timer fires in that inner loop, so
    // the answerer must exist before the dialog is opened.
    explicit Open_dialog_answerer(const QStringList &paths) : paths(paths)
    {
        connect(&timer, &QTimer::timeout, this, &Open_dialog_answerer::look);
        timer.start(10);
    }

    // Holds at most one entry, since only the first file dialog is answered. An empty list means
    // that no dialog was seen.
    QStringList dialog_titles;
    QStringList name_filters;
    QList<Box> boxes;

private:
    void look()
    {
        // A modal progress dialog can be on top too. It matches neither cast below, so that tick
        // does nothing and the next one looks again.
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        // Message boxes are handled before the answered check, so those that appear after the file
        // dialog are still recorded and closed. The box must have an Ok button.
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            boxes.append({box->windowTitle(), box->text(), box->icon()});
            box->button(QMessageBox::Ok)->click();
            return;
        }
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog || answered)
            return;
        // Set before the dialog is touched: the accept below is queued, so a later tick could find
        // the same dialog still open and answer it twice.
        answered = true;
        dialog_titles << dialog->windowTitle();
        name_filters << dialog->nameFilters().join(";;");
        if (paths.isEmpty()) {
            dialog->reject();
            return;
        }
        // Only file names are typed, relative to the first path's directory, so all the paths must
        // lie in one directory. For a.h5 and b.h5 the field reads "a.h5" "b.h5".
        dialog->setDirectory(QFileInfo(paths.first()).absolutePath());
        QStringList names;
        for (const QString &path : paths)
            names << '"' + QFileInfo(path).fileName() + '"';
        // This name belongs to the line edit of Qt's own file dialog. A native dialog has no such
        // child, and the lookup would give null.
        dialog->findChild<QLineEdit *>("fileNameEdit")->setText(names.join(' '));
        // Accept is protected in QFileDialog, so it is reached by name through the meta-object.
        // Queued, it runs after this function has returned instead of closing the dialog under it.
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    }

    QTimer timer;
    QStringList paths;
    bool answered = false;
};

QCustomPlot *plot_of(MainWindow &window)
{
    return window.findChild<QCustomPlot *>("customPlot");
}

// Finds the action by its object name and gives null if there is none. The tests use the result
// unchecked, so a renamed action must be renamed here too.
QAction *action(MainWindow &window, const char *name)
{
    return window.findChild<QAction *>(name);
}

// Lists the plottables' names in legend order, which the tests compare as well. Legend entries of
// another kind are skipped.
QStringList legend_names(QCustomPlot *plot)
{
    QStringList names;
    for (int i = 0; i < plot->legend->itemCount(); ++i) {
        if (auto *item = qobject_cast<QCPPlottableLegendItem *>(plot->legend->item(i)))
            names << item->plottable()->name();
    }
    return names;
}

// Matches by prefix, so "Unit B" finds the current trace and its three temperature traces. They
// come in plot order, and callers rely on the current trace being first.
QList<QCPGraph *> graphs_named(QCustomPlot *plot, const QString &prefix)
{
    QList<QCPGraph *> graphs;
    for (int i = 0; i < plot->graphCount(); ++i) {
        if (plot->graph(i)->name().startsWith(prefix))
            graphs << plot->graph(i);
    }
    return graphs;
}

// The graphs the table's rows own: hidden and out of the legend until their unit acquires.
struct Row_graphs_state
{
    int count = 0;
    int visible = 0;
    int in_legend = 0;
    bool operator==(const Row_graphs_state &o) const
    {
        return count == o.count && visible == o.visible && in_legend == o.in_legend;
    }
};

// Counts every graph that is not in opened, so the caller must pass all opened traces. An empty
// list is right only while no recording is open.
Row_graphs_state row_graphs(QCustomPlot *plot, const QList<QCPGraph *> &opened)
{
    Row_graphs_state state;
    for (int i = 0; i < plot->graphCount(); ++i) {
        QCPGraph *graph = plot->graph(i);
        if (opened.contains(graph))
            continue;
        ++state.count;
        state.visible += graph->visible() ? 1 : 0;
        state.in_legend += plot->legend->hasItemWithPlottable(graph) ? 1 : 0;
    }
    return state;
}

// For a complete recording the order is current, head, external and ADC temperature, and the tests
// index the list by it.
QList<QCPGraph *> opened_graphs(MainWindow &window)
{
    QList<QCPGraph *> graphs;
    for (QCPGraph *graph : window.recording_opener().traces().all())
        graphs << graph;
    return graphs;
}

// The trace holds the file's samples from the given one on, at the file's times.
bool holds_samples(
    const QCPGraph *graph, const QString &dataset, int first, int count, const Spec &spec = {})
{
    // Checked first because the loop below steps through count points without looking for the end
    // of the data.
    if (graph->dataCount() != count) {
        qWarning("%s: %d points, not %d", qPrintable(graph->name()), graph->dataCount(), count);
        return false;
    }
    auto point = graph->data()->constBegin();
    for (int i = first; i < first + count; ++i, ++point) {
        // Values are compared exactly, so spec must be the one the file was written with. The
        // index i counts samples in the file: with first = 500, the trace's point 0 is compared
        // with sample 500, and a mismatch there is reported as point 500.
        if (point->key != Recording_files::value_of("time", i, spec)
            || point->value != Recording_files::value_of(dataset, i, spec)) {
            qWarning(
                "%s: point %d is (%f, %g)", qPrintable(graph->name()), i, point->key, point->value);
            return false;
        }
    }
    return true;
}

} // namespace

class Test_open_recording : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void opens_through_the_menu();
    void several_files_at_once();
    void opened_trace_is_exported();
    void bad_files_among_good_ones();
    void damaged_file_opens_as_far_as_readable();
    void long_recording_keeps_the_point_bound();
    void summary_made_while_reading_draws_the_same();
    void compressed_file_beyond_the_budget();
    void cancelled_load_adds_nothing();
    void hostile_files_data();
    void hostile_files();
    void dialog_cancelled();
    void recording_older_than_the_live_traces();

private:
    // Gives the full path, or an empty string if the file could not be written.
    QString write(const QString &name, const Spec &spec = {})
    {
        const QString path = dir.filePath(name);
        return Recording_files::write(path, spec) == 0 ? path : QString();
    }
    // Opens through the menu action, answered with paths; true once the load ended.
    bool open_through_menu(MainWindow &window, Open_dialog_answerer &answerer)
    {
        // The answerer works through its own timer. Taking it as a parameter makes the caller
        // create one before the dialog blocks.
        Q_UNUSED(answerer);
        // The spy is attached before the trigger because a short load can end while trigger() is
        // still running. The count is therefore looked at first: wait() alone would wait for a
        // further signal. Without any signal the result is false after 60 seconds.
        QSignalSpy finished(&window.recording_opener(), &Recording_opener::load_finished);
        action(window, "actionOpen_Recording")->trigger();
        return finished.count() > 0 || finished.wait(60000);
    }

    // Shared by all tests and deleted with the test object, so each test uses file names of its
    // own.
    QTemporaryDir dir;
};

void Test_open_recording::initTestCase()
{
    QVERIFY(dir.isValid());
    QSettings settings(QStringLiteral("Halvorn"), QStringLiteral("KORVEX Viewer"));
    settings.setValue(QStringLiteral("automaticUpdatesEnabled"), false);
}

void Test_open_recording::init()
{
    QSettings(QStringLiteral("Halvorn"), QStringLiteral("KORVEX Viewer"))
        .remove(QStringLiteral("plotMemoryBudgetMB"));
    // Each window starts with an empty table, not the rows the last one left behind.
    window_driver::forget_remembered_rows();
}

void Test_open_recording::opens_through_the_menu()
{
    Spec spec;
    spec.samples = 5000;
    const QString file = write("complete.h5", spec);
    QVERIFY(!file.isEmpty());
    Window_fixture window;
    QVERIFY(window.exposed());
    QCustomPlot *plot = plot_of(window);
    auto *table = window.findChild<QTableWidget *>("tableWidget_dcct");
    const int rows = window.row_count();
    const int table_rows = table->rowCount();
    const Row_graphs_state rows_before = row_graphs(plot, {});
    QVERIFY(!action(window, "actionClose_Recordings")->isEnabled());

    Open_dialog_answerer answerer({file});
    QVERIFY(open_through_menu(window, answerer));
    QCOMPARE(answerer.dialog_titles, QStringList {"Open Recording"});
    QCOMPARE(answerer.name_filters, QStringList {"HDF5 Recording (*.h5 *.hdf5);;All (*.*)"});
    QCOMPARE(answerer.boxes.size(), 0);

    // Named from the unit and the start time (the test runs in UTC), drawn like a row's traces.
    const QString name = "KORVEX Süd 2023-11-14 22:13:20";
    const QList<QCPGraph *> opened = opened_graphs(window);
    QCOMPARE(opened.size(), 4);
    QStringList names;
    for (QCPGraph *graph : opened)
        names << graph->name();
    QCOMPARE(names, (QStringList {name, name + " Head.T", name + " Ext.T", name + " ADC T"}));
    QCOMPARE(legend_names(plot), names);
    QCOMPARE(opened[0]->valueAxis(), plot->yAxis);
    for (int i = 1; i < 4; ++i)
        QCOMPARE(opened[i]->valueAxis(), plot->yAxis2);
    QVERIFY(holds_samples(opened[0], "current", 0, 5000));
    QVERIFY(holds_samples(opened[1], "head_temperature", 0, 5000));
    QVERIFY(holds_samples(opened[2], "external_temperature", 0, 5000));
    QVERIFY(holds_samples(opened[3], "adc_temperature", 0, 5000));

    // The view moves onto the recording.
    const double first = Recording_files::value_of("time", 0);
    const double last = Recording_files::value_of("time", 4999);
    QCOMPARE(plot->xAxis->range().lower, first);
    QCOMPARE(plot->xAxis->range().upper, last);
    QVERIFY(plot->yAxis->range().contains(-2.5) && plot->yAxis->range().contains(5.375));

    // The rows are left as they were.
    QCOMPARE(window.row_count(), rows);
    QCOMPARE(table->rowCount(), table_rows);
    QVERIFY(row_graphs(plot, opened) == rows_before);
    QVERIFY(action(window, "actionClose_Recordings")->isEnabled());

    // Zoom and drag act on the opened traces as on live ones: the time axis does not snap back
    // to the live origin.
    plot->xAxis->setRange(first - 5, last);
    QCOMPARE(plot->xAxis->range().lower, first - 5);
    Plot_events::click(plot, plot->axisRect()->rect().center());

    action(window, "actionClose_Recordings")->trigger();
    QCOMPARE(opened_graphs(window).size(), 0);
    QCOMPARE(plot->graphCount(), rows_before.count);
    QVERIFY(legend_names(plot).isEmpty());
    QVERIFY(!action(window, "actionClose_Recordings")->isEnabled());
}

void Test_open_recording::several_files_at_once()
{
    Spec first;
    first.unit_name = "Unit A";
    first.datasets = QStringList {"time", "counter", "current", "status"};
    Spec second;
    second.unit_name = "Unit B";
    second.start_time = "2023-11-15T08:00:00.250+01:00";
    second.first_time = 1700031600.25;
    second.samples = 300;
    const QString a = write("a.h5", first);
    const QString b = write("b.h5", second);
    Window_fixture window;
    QVERIFY(window.exposed());

    Open_dialog_answerer answerer({a, b});
    QVERIFY(open_through_menu(window, answerer));
    QCOMPARE(answerer.boxes.size(), 0);
    QCustomPlot *plot = plot_of(window);
    QCOMPARE(legend_names(plot),
        (QStringList {"Unit A 2023-11-14 22:13:20", "Unit B 2023-11-15 07:00:00",
            "Unit B 2023-11-15 07:00:00 Head.T", "Unit B 2023-11-15 07:00:00 Ext.T",
            "Unit B 2023-11-15 07:00:00 ADC T"}));
    QVERIFY(holds_samples(graphs_named(plot, "Unit A").first(), "current", 0, 100, first));
    QVERIFY(holds_samples(graphs_named(plot, "Unit B").first(), "current", 0, 300, second));
    // The two files' traces differ in colour.
    QVERIFY(graphs_named(plot, "Unit A").first()->pen().color()
        != graphs_named(plot, "Unit B").first()->pen().color());
    // The view spans both.
    QCOMPARE(plot->xAxis->range().lower, first.first_time);
    QCOMPARE(plot->xAxis->range().upper, Recording_files::value_of("time", 299, second));
}

void Test_open_recording::opened_trace_is_exported()
{
    Spec spec;
    spec.samples = 3;
    spec.datasets = QStringList {"time", "current", "head_temperature"};
    const QString file = write("export.h5", spec);
    Window_fixture window;
    QVERIFY(window.exposed());
    Open_dialog_answerer opener({file});
    QVERIFY(open_through_menu(window, opener));
    QCustomPlot *plot = plot_of(window);
    const QList<QCPGraph *> opened = opened_graphs(window);
    QCOMPARE(opened.size(), 2);
    for (QCPGraph *graph : opened)
        graph->setSelection(QCPDataSelection(graph->data()->dataRange()));

    const QString target = dir.filePath("export.txt");
    Save_dialog_answerer saver(target);
    QMenu *menu = Plot_events::right_click(plot, plot->axisRect()->rect().center());
    QVERIFY(menu);
    QAction *save = Plot_events::entry(menu, "Save to File");
    menu->close();
    QVERIFY(save);
    save->trigger();
    QCOMPARE(saver.proposed_names, QStringList {"KORVEX Süd 2023-11-14 22_13_20.txt"});
    // The export is written off the window's thread and appears whole, by renaming.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(target), 30000);
    QFile written(target);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(written.readAll()),
        QString("KORVEX Süd 2023-11-14 22:13:20\tKORVEX Süd 2023-11-14 22:13:20 Head.T\t\n\r"
                "Tue Nov 14 22:13:20 2023\t-2.5\t30\n\r"
                "Tue Nov 14 22:13:20 2023\t-2.375\t30.5\n\r"
                "Tue Nov 14 22:13:20 2023\t-2.25\t31\n\r"));
}

void Test_open_recording::bad_files_among_good_ones()
{
    const QString garbage = dir.filePath("a-garbage.h5");
    {
        QFile file(garbage);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, '\x5a'));
    }
    Spec no_time;
    no_time.datasets = QStringList {"current"};
    const QString foreign = write("b-foreign.h5", no_time);
    Spec good_spec;
    good_spec.datasets = QStringList {"time", "current"};
    const QString good = write("good.h5", good_spec);
    Window_fixture window;
    QVERIFY(window.exposed());

    Open_dialog_answerer answerer({garbage, foreign, good});
    QVERIFY(open_through_menu(window, answerer));
    // One box for the load, naming each file that could not be opened and why, in the order
    // of the dialog's answer.
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes[0].title, QString("Open Recording"));
    QCOMPARE(answerer.boxes[0].icon, QMessageBox::Critical);
    QCOMPARE(answerer.boxes[0].text,
        garbage + " could not be opened: It is not an HDF5 file.\n\n" + foreign
            + " could not be opened: It holds no dataset 'time': it is no recording.");
    const QList<QCPGraph *> opened = opened_graphs(window);
    QCOMPARE(opened.size(), 1);
    QVERIFY(holds_samples(opened[0], "current", 0, 100));
}

void Test_open_recording::damaged_file_opens_as_far_as_readable()
{
    Spec spec;
    spec.lengths = {{"current", 60}, {"adc_temperature", 0}};
    const QString file = write("short.h5", spec);
    Window_fixture window;
    QVERIFY(window.exposed());
    Open_dialog_answerer answerer({file});
    QVERIFY(open_through_menu(window, answerer));
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes[0].icon, QMessageBox::Warning);
    QVERIFY2(answerer.boxes[0].text.startsWith(file + " was opened as far as it is readable:\n"),
        qPrintable(answerer.boxes[0].text));
    QVERIFY(answerer.boxes[0].text.contains("The dataset 'current' holds 60 samples"));
    const QList<QCPGraph *> opened = opened_graphs(window);
    QCOMPARE(opened.size(), 4);
    QVERIFY(holds_samples(opened[0], "current", 0, 60));
    QVERIFY(holds_samples(opened[1], "head_temperature", 0, 100));
    QCOMPARE(opened[3]->dataCount(), 0);
}

void Test_open_recording::long_recording_keeps_the_point_bound()
{
    // The least memory budget: 16 MiB of 16-byte points.
    QSettings(QStringLiteral("Halvorn"), QStringLiteral("KORVEX Viewer"))
        .setValue(QStringLiteral("plotMemoryBudgetMB"), 16);
    constexpr int kept = 16 * 1024 * 1024 / 16;
    Spec spec;
    spec.samples = kept + 500;
    spec.datasets = QStringList {"time", "current"};
    const QString file = write("long.h5", spec);
    Window_fixture window;
    QVERIFY(window.exposed());
    Open_dialog_answerer answerer({file});
    QVERIFY(open_through_menu(window, answerer));
    // The newest points stay, as on a live trace, and the operator is told.
    QCOMPARE(answerer.boxes.size(), 1);
    QVERIFY(answerer.boxes[0].text.contains(
        QString("Each trace keeps its newest %1 points; older points are dropped from the plot")
            .arg(kept)));
    QVERIFY(holds_samples(opened_graphs(window).first(), "current", 500, kept));
}

namespace {

// The most resident memory of this process since the last reset, in KiB.
qint64 peak_resident_kib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

bool reset_peak_resident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

} // namespace

void Test_open_recording::summary_made_while_reading_draws_the_same()
{
    // The summary the loader makes beside the points must be the one the graph would make:
    // the trace drawn from it looks the same, pixel for pixel, gaps and a partial last block
    // included.
    Recording recording;
    recording.path = "wave.h5";
    QVector<double> values;
    for (int i = 0; i < 300'001; ++i) {
        recording.time << 1700000000.0 + i * 1e-3;
        values << (i % 5000 == 17 ? std::numeric_limits<double>::quiet_NaN() : std::sin(i * 1e-3));
    }
    recording.channels = {{"current", values}};
    const Opened_recording opened = Recording_traces::traces_of(recording, 1'000'000);
    QCOMPARE(opened.traces.size(), 1);
    const Recording_trace &trace = opened.traces[0];
    QCOMPARE(qint64(trace.summary.size()),
        (300'001 + Summary_graph::block_size - 1) / Summary_graph::block_size);

    QCustomPlot plot;
    plot.resize(1200, 500);
    auto *given = new Summary_graph(plot.xAxis, plot.yAxis);
    given->adopt(trace.points, trace.summary);
    auto *made = new Summary_graph(plot.xAxis, plot.yAxis);
    made->adopt(trace.points);
    plot.xAxis->setRange(recording.time.first(), recording.time.last());
    plot.yAxis->setRange(-1.1, 1.1);
    auto picture = [&](QCPGraph *shown) {
        given->setVisible(shown == given);
        made->setVisible(shown == made);
        return plot.toPixmap(1200, 500).toImage();
    };
    QCOMPARE(picture(given), picture(made));
    // A part of the trace, drawn from the coarser levels.
    plot.xAxis->setRange(recording.time[1000], recording.time[250'000]);
    QCOMPARE(picture(given), picture(made));
}

void Test_open_recording::compressed_file_beyond_the_budget()
{
    // A few megabytes on disk that hold far more samples than the budget: the load never holds
    // more than the budget's points, not even while it reads.
    QSettings(QStringLiteral("Halvorn"), QStringLiteral("KORVEX Viewer"))
        .setValue(QStringLiteral("plotMemoryBudgetMB"), 16);
    constexpr int budget_points = 16 * 1024 * 1024 / 16;
    Spec spec;
    spec.samples = 3'000'000;
    spec.compressed = true;
    const QString file = write("compressed.h5", spec);
    QVERIFY(!file.isEmpty());
    QVERIFY(QFileInfo(file).size() < 20 * 1024 * 1024);
    Window_fixture window;
    QVERIFY(window.exposed());
    const bool measure = resident_memory_meaningful() && reset_peak_resident();
    const qint64 before_kib = resident_kib();
    Open_dialog_answerer answerer({file});
    QVERIFY(open_through_menu(window, answerer));
    const qint64 growth_kib = peak_resident_kib() - before_kib;

    // The file's four traces share the budget, each keeping its newest points.
    constexpr int kept = budget_points / 4;
    const QList<QCPGraph *> opened = opened_graphs(window);
    QCOMPARE(opened.size(), 4);
    QVERIFY(holds_samples(opened[0], "current", spec.samples - kept, kept, spec));
    QVERIFY(holds_samples(opened[3], "adc_temperature", spec.samples - kept, kept, spec));
    QCOMPARE(answerer.boxes.size(), 1);
    QVERIFY(answerer.boxes[0].text.contains(
        QString("Each trace keeps its newest %1 points; older points are dropped from the plot")
            .arg(kept)));
    // Reading the whole file would take 5 x 24 MB of samples and 4 x 48 MB of points.
    if (measure)
        QVERIFY2(growth_kib < 80 * 1024, qPrintable(QString("%1 KiB").arg(growth_kib)));
}

void Test_open_recording::hostile_files_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");

    // clang-format off
    QTest::newRow("virtual time with a FIFO source") << "virtual"
        << "could not be opened: The dataset 'time' keeps its samples outside the file, in other datasets (a virtual dataset); it is not read.";
    QTest::newRow("current in an external FIFO") << "external"
        << "could not be opened: The dataset 'current' keeps its samples outside the file, in external files; it is not read.";
    QTest::newRow("huge texts") << "texts" << "";
    // clang-format on
}

void Test_open_recording::hostile_files()
{
    // Nothing in the file freezes the window or fills the plot: the load ends, a box says why
    // a file is refused, and the legend shows a bounded text whose direction marks are written
    // out.
    QFETCH(QString, kind);
    QFETCH(QString, message);
    const QString file = dir.filePath("hostile-" + kind + ".h5");
    const QString fifo = dir.filePath("fifo-" + kind);
    if (kind == "texts") {
        QVERIFY(
            Recording_files::write_huge_texts(file, 20 << 20, QStringLiteral("Line-4\u202e\n")));
    } else {
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QVERIFY(Recording_files::write_outside(file,
            kind == "virtual" ? Recording_files::Outside::virtual_source
                              : Recording_files::Outside::external_file,
            fifo));
    }
    Window_fixture window;
    QVERIFY(window.exposed());
    Open_dialog_answerer answerer({file});
    QVERIFY(open_through_menu(window, answerer));
    if (!message.isEmpty()) {
        QCOMPARE(answerer.boxes.size(), 1);
        QCOMPARE(answerer.boxes[0].text, file + " " + message);
        QCOMPARE(opened_graphs(window).size(), 0);
        return;
    }
    QCOMPARE(answerer.boxes.size(), 0);
    const QList<QCPGraph *> opened = opened_graphs(window);
    QCOMPARE(opened.size(), 1);
    const QString name = opened[0]->name();
    QVERIFY2(name.size() < 2 * 6 * Recording::text_limit, qPrintable(QString::number(name.size())));
    QVERIFY(name.startsWith("Line-4\\x202e\\x0aLine-4"));
    QVERIFY(!name.contains(QChar(0x202e)));
    QVERIFY(holds_samples(opened[0], "current", 0, 100));
}

void Test_open_recording::cancelled_load_adds_nothing()
{
    Spec spec;
    spec.samples = 2 << 20;
    spec.datasets = QStringList {"time", "current"};
    const QString file = write("cancelled.h5", spec);
    Window_fixture window;
    QVERIFY(window.exposed());
    QCustomPlot *plot = plot_of(window);
    const int graphs = plot->graphCount();

    auto &opener = const_cast<Recording_opener &>(window.recording_opener());
    QSignalSpy finished(&opener, &Recording_opener::load_finished);
    opener.open_files({file});
    QVERIFY(opener.loading());
    // The load runs behind a progress dialog; its Cancel ends it before anything is added.
    auto *progress = window.findChild<QProgressDialog *>();
    QVERIFY(progress);
    QCOMPARE(progress->labelText(), QString("Opening recordings..."));
    QPushButton *cancel = progress->findChild<QPushButton *>();
    QVERIFY(cancel);
    QCOMPARE(cancel->text(), QString("Cancel"));
    cancel->click();
    QVERIFY(finished.wait(60000));
    QVERIFY(!opener.loading());
    QCOMPARE(plot->graphCount(), graphs);
    QTRY_VERIFY_WITH_TIMEOUT(!window.findChild<QProgressDialog *>(), Event_wait::ms);

    // The next load of the same file is whole.
    opener.open_files({file});
    QVERIFY(finished.wait(60000));
    QCOMPARE(plot->graphCount(), graphs + 1);
    QCOMPARE(plot->graph(graphs)->dataCount(), 2 << 20);
}

void Test_open_recording::dialog_cancelled()
{
    Window_fixture window;
    QVERIFY(window.exposed());
    const int graphs = plot_of(window)->graphCount();
    Open_dialog_answerer answerer({});
    action(window, "actionOpen_Recording")->trigger();
    QCOMPARE(answerer.dialog_titles.size(), 1);
    QVERIFY(!window.recording_opener().loading());
    QCOMPARE(plot_of(window)->graphCount(), graphs);
}

void Test_open_recording::recording_older_than_the_live_traces()
{
    using namespace window_driver;
    Sim_process sim;
    QVERIFY(sim.start({"--units", "1", "--port", "0"}));
    Window_fixture window;
    QVERIFY(window.exposed());
    const int row = window.add_connected(sim, 0);
    QVERIFY(row >= 0);
    QVERIFY(window.acquire(row));
    QCustomPlot *plot = plot_of(window);
    QTRY_VERIFY_WITH_TIMEOUT(plot->graph(0)->dataCount() > 0, Event_wait::ms);
    button(window, row, Column::acquisition)->click();
    // The row shows the stop once the window has had its answer, and every batch published
    // before it is drawn by then.
    QTRY_COMPARE_WITH_TIMEOUT(
        button(window, row, Column::acquisition)->text(), QString("Acquire"), Event_wait::ms);
    const int live_points = plot->graph(0)->dataCount();
    QVERIFY(window.start_time() > Recording_files::value_of("time", 99));

    // A recording from before the live traces' origin: the time axis shows it, and dragging
    // onto it stays there.
    Open_dialog_answerer answerer({write("older.h5")});
    QVERIFY(open_through_menu(window, answerer));
    const double first = Recording_files::value_of("time", 0);
    QCOMPARE(plot->xAxis->range().lower, first);
    plot->xAxis->setRange(first + 0.01, first + 0.05);
    QCOMPARE(plot->xAxis->range(), QCPRange(first + 0.01, first + 0.05));
    // Nothing earlier than the earliest trace, as before.
    plot->xAxis->setRange(first - 100, first - 50);
    QCOMPARE(plot->xAxis->range(), QCPRange(first, first + 20));
    // The row's trace is as it was.
    QCOMPARE(plot->graph(0)->dataCount(), live_points);
    QCOMPARE(plot->graph(0)->name(), window.dcct_threads().at(row)->snapshot().korvex_name);
}

QTEST_MAIN(Test_open_recording)
#include "test_open_recording.moc"
