// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/app/window_fixture.h"

#include "app/recording_control.h"
#include "record/record_settings.h"
#include "tests/link/sim_process.h"
#include "tests/record/h5_reader.h"
#include "tests/support/modal_box_answerer.h"

#include "tests/support/event_waits.h"
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>
#include <qcustomplot.h>

using namespace window_driver;

// Recording as the operator meets it in the main window, against the real simulated unit.
class Test_recording_window : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        switch_off_update_checks();
        Record_settings::set_enabled(true);
        QDir(Record_settings::folder()).removeRecursively();
    }
    // Each window starts with an empty table, not the rows the last one left behind.
    void init() { forget_remembered_rows(); }
    void acquisition_is_recorded_sample_for_sample();
    void recording_switched_off_writes_no_file();
    void folder_the_desktop_cannot_open_is_said_data();
    void folder_the_desktop_cannot_open_is_said();

private:
    static QStringList recordings()
    {
        return QDir(Record_settings::folder()).entryList({"*.h5"}, QDir::Files, QDir::Name);
    }
    static QLabel *files_label(MainWindow &window)
    {
        return window.findChild<QLabel *>(QStringLiteral("label_recording"));
    }
    static bool acquire_for(Window_fixture &window, int row, int ms)
    {
        if (!window.acquire(row))
            return false;
        QTest::qWait(ms);
        button(window, row, Column::acquisition)->click();
        return QTest::qWaitFor(
            [&] { return button(window, row, Column::acquisition)->text() == "Acquire"; }, 10000);
    }
};

void Test_recording_window::acquisition_is_recorded_sample_for_sample()
{
    Sim_process sim;
    QVERIFY(sim.start({"--port", "0", "--first-address", "127.0.62.1"}));
    Window_fixture window;
    const int row = window.add_connected(sim, 0);
    QVERIFY(row >= 0);
    Dcct_thread *thread = window.dcct_threads().at(row);
    thread->enqueue_command(Command_id::set_frequency, QStringLiteral("500"));
    thread->enqueue_command(Command_id::set_acq_type, QStringLiteral("101"));
    thread->enqueue_command(Command_id::query_status);
    QTRY_VERIFY_WITH_TIMEOUT(thread->queue_length() == 0, Event_wait::ms);
    QVERIFY(window.recording_control()->enabled_action()->isChecked());

    button(window, row, Column::acquisition)->click();
    // The status bar names the file while it grows.
    QTRY_VERIFY_WITH_TIMEOUT(files_label(window)->text().contains(".h5"), 10000);
    QVERIFY(files_label(window)->toolTip().contains(Record_settings::folder()));
    QTest::qWait(1000);
    button(window, row, Column::acquisition)->click();
    QTRY_VERIFY_WITH_TIMEOUT(!thread->snapshot().acquiring, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!files_label(window)->text().contains(".h5"), 10000);
    // The row shows the stop once the window has had its answer, and every batch published
    // before it is drawn by then.
    QTRY_COMPARE_WITH_TIMEOUT(
        button(window, row, Column::acquisition)->text(), QString("Acquire"), 10000);

    const QStringList files = recordings();
    QCOMPARE(files.size(), 1);
    const QString name = thread->snapshot().korvex_name;
    QVERIFY2(files.first().startsWith(name + "_"), qPrintable(files.first()));
    H5_reader file(QDir(Record_settings::folder()).filePath(files.first()));
    QVERIFY(file.is_open());
    const QVector<quint64> counters = file.counters();
    QVERIFY(counters.size() > 100);
    for (int i = 1; i < counters.size(); ++i)
        QCOMPARE(counters[i], counters[i - 1] + 1);
    // The file holds what the plot drew, at the same moments.
    QCPGraph *current = window.findChild<QCustomPlot *>("customPlot")->graph(4 * row);
    QCOMPARE(current->data()->size(), counters.size());
    QCOMPARE((current->data()->constEnd() - 1)->value, file.doubles("current").last());
    QStringList datasets = file.datasets();
    datasets.sort();
    QCOMPARE(datasets,
        (QStringList {
            "adc_temperature", "counter", "current", "head_temperature", "status", "time"}));
}

void Test_recording_window::recording_switched_off_writes_no_file()
{
    Sim_process sim;
    QVERIFY(sim.start({"--port", "0", "--first-address", "127.0.62.2"}));
    const int before = recordings().size();
    {
        Window_fixture window;
        const int row = window.add_connected(sim, 0);
        QVERIFY(row >= 0);
        window.dcct_threads().at(row)->enqueue_command(
            Command_id::set_frequency, QStringLiteral("500"));
        window.recording_control()->enabled_action()->trigger();
        QVERIFY(!window.recording_control()->enabled_action()->isChecked());
        QCOMPARE(files_label(window)->text(), QString("Recording off"));
        QVERIFY(acquire_for(window, row, 500));
        QTest::qWait(300);
        QCOMPARE(recordings().size(), before);
    }
    // The choice is kept for the next start, and on again records.
    QVERIFY(!Record_settings::enabled());
    forget_remembered_rows();
    Window_fixture window;
    QVERIFY(!window.recording_control()->enabled_action()->isChecked());
    window.recording_control()->enabled_action()->trigger();
    QVERIFY(Record_settings::enabled());
    const int row = window.add_connected(sim, 0);
    QVERIFY(row >= 0);
    QVERIFY(acquire_for(window, row, 500));
    QTRY_COMPARE_WITH_TIMEOUT(recordings().size(), before + 1, 10000);
}

QTEST_MAIN(Test_recording_window)
void Test_recording_window::folder_the_desktop_cannot_open_is_said_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("why");
    // clang-format off
    // The desktop's opener (xdg-open) is kept out of reach.
    QTest::newRow("no file manager") << QString() << "the desktop has no program that shows folders";
    QTest::newRow("system folder") << "/proc/self" << "lies on a file system of the system's own";
    // clang-format on
}

void Test_recording_window::folder_the_desktop_cannot_open_is_said()
{
    QFETCH(QString, folder);
    QFETCH(QString, why);
    QTemporaryDir no_programs;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(no_programs.path()));
    QSettings settings(QStringLiteral("Halvorn"), QStringLiteral("KORVEX Viewer"));
    const QVariant stored = settings.value("recordingFolder");
    if (!folder.isEmpty())
        settings.setValue("recordingFolder", folder);
    settings.sync();
    const QString shown = QDir::toNativeSeparators(Record_settings::folder());
    Modal_box_answerer answerer;
    {
        MainWindow window;
        window.findChild<QAction *>("actionOpen_Recording_Folder")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(answerer.boxes.size(), 1, Event_wait::ms);
    }
    qputenv("PATH", path);
    if (stored.isValid())
        settings.setValue("recordingFolder", stored);
    else
        settings.remove("recordingFolder");
    QCOMPARE(answerer.boxes.first().title, QString("Recording"));
    const QString text = answerer.boxes.first().text;
    QVERIFY2(text.startsWith("The recording folder cannot be opened: ") && text.contains(why)
            && text.endsWith("It is " + shown),
        qPrintable(text));
}

#include "test_recording_window.moc"
