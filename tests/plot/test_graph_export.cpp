// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/export_job.h"
#include "files/file_writing.h"
#include "plot/graph_csv_file.h"
#include "plot/graph_text_file.h"
#include "plot/plot_image_file.h"
#include "tests/plot/live_plot_fixture.h"
#include "tests/plot/plot_events.h"
#include "tests/plot/save_dialog_answerer.h"

#include "tests/support/closed_folder.h"
#include "tests/support/fifo_target.h"
#include "translations/translations.h"

#include <QProgressDialog>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <QSemaphore>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <sys/mount.h>
#include <sys/resource.h>

using namespace Plot_events;

namespace {

// A whole second, so T + 0.2 and T + 0.9 fall into the same second. Doubles of this size are about
// 0.24 microseconds apart, which limits how fine a key can be.
constexpr double T = Live_plot_fixture::origin;

// An unreadable file gives a marker instead of empty bytes, so a comparison fails visibly and a
// missing file is not mistaken for an empty one.
QByteArray file_bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Replaces what the file held. A short write counts as failure, so a test never starts from a
// truncated old file without noticing.
bool write_bytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

void select_whole(QCPGraph *graph)
{
    // Selects the full data range as it is now; points added later are not part of this selection.
    graph->setSelection(QCPDataSelection(graph->data()->dataRange()));
}

// Runs one entry of the plot's context menu, opened on the plot area, while answerer answers;
// an export it starts has ended when it returns.
bool run_menu_entry(Live_plot_fixture &f, const QString &text)
{
    // The click lands in the centre of the axis rect, because the axes and the legend are separate
    // parts of the plot.
    QMenu *menu = right_click(f.plot, f.centre());
    if (!menu)
        return false;
    QAction *action = entry(menu, text);
    // The action is looked up first and triggered after closing, so the modal dialogs it opens do
    // not compete with a popup that still grabs the input.
    menu->close();
    if (!action)
        return false;
    // The spy must exist before the trigger: a short export can end while trigger() is still
    // running its dialogs, and that signal would otherwise be missed.
    QSignalSpy ended(f.interaction, &Plot_interaction::export_finished);
    action->trigger();
    // A progress dialog under the window is the sign of an export still going on. Without one the
    // save was cancelled, refused or already over, and waiting for a signal would only run into
    // the time-out.
    if (f.window.findChildren<QProgressDialog *>().isEmpty())
        return true;
    // wait() looks for a further emission, so one already counted has to be checked first.
    return ended.count() == 1 || ended.wait(120000);
}

// Keeps every file larger than limit bytes from being written while it lives, as a full disk
// or quota does; the process must not die of the signal that comes with it.
class File_size_limit
{
public:
    explicit File_size_limit(rlim_t limit)
    {
        // The default action of SIGXFSZ ends the process. Ignored, it lets the write fail with an
        // error instead, so it must be ignored before the limit is lowered.
        old_handler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_limit);
        rlimit lowered = old_limit;
        // Only the soft limit changes. The hard limit stays, which lets an unprivileged process
        // raise the soft one again in the destructor.
        lowered.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~File_size_limit()
    {
        // Undone in reverse order: the limit goes first, so no write can meet the lowered limit
        // with the old handler back in place. The limit holds for the whole process, so the object
        // should live only around the export under test.
        setrlimit(RLIMIT_FSIZE, &old_limit);
        std::signal(SIGXFSZ, old_handler);
    }

private:
    rlimit old_limit {};
    void (*old_handler)(int);
};

// A file system of 64 KiB mounted on a folder while it lives, to be filled up; mounting needs
// root, as the tests have in CI.
class Small_file_system
{
public:
    // The parameter hides the member of the same name, hence this->path below; the member holds
    // the encoded bytes that mount() and umount() take.
    explicit Small_file_system(const QString &path) : path(QFile::encodeName(path))
    {
        mounted = ::mount("tmpfs", this->path.constData(), "tmpfs", 0, "size=64k") == 0;
        // errno is read straight after the failed mount, before another call can change it. Tests
        // show this text as the reason for skipping.
        if (!mounted)
            error = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~Small_file_system()
    {
        // Unmounting hides nothing that was there before: files written while mounted vanish with
        // the file system. A failed mount must not be undone.
        if (mounted)
            ::umount(path.constData());
    }
    bool mounted = false;
    QString error;

private:
    QByteArray path;
};

struct Csv
{
    QStringList header;
    QList<QStringList> rows;
};

// Splits at every comma and line feed and knows nothing of quotes, so it suits only files whose
// names and cells hold neither. Tests with quoted names compare raw bytes instead.
Csv read_csv(const QString &path)
{
    Csv csv;
    const QList<QByteArray> lines = file_bytes(path).split('\n');
    csv.header = QString::fromUtf8(lines.value(0)).split(',');
    for (int i = 1; i < lines.size(); ++i) {
        // The line feed ending the last row leaves an empty piece after the split, which is no
        // row.
        if (!lines[i].isEmpty())
            csv.rows << QString::fromUtf8(lines[i]).split(',');
    }
    return csv;
}

bool same_double(double a, double b)
{
    // Two NaNs count as equal although == denies it, and the sign bit tells -0.0 from 0.0, which
    // == treats as the same.
    return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
}

} // namespace

class Test_graph_export : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void graph_text_file_byte_for_byte();
    void files_keep_their_form_in_the_operators_language();
    void graph_text_file_of_an_empty_graph();
    void time_text_drops_the_fraction();
    void proposed_names_data();
    void proposed_names();
    void graphs_of_unequal_length_are_refused();
    void failed_writes_are_reported_data();
    void failed_writes_are_reported();
    void files_that_cannot_be_opened_are_reported();
    void fifo_targets_are_refused_data();
    void fifo_targets_are_refused();
    void csv_keeps_every_double();
    void csv_puts_other_keys_in_columns_of_their_own();
    void csv_without_a_selection_takes_the_visible_graphs();
    void png_at_the_widgets_size();
    void exports_hold_the_points_of_the_moment_asked_data();
    void exports_hold_the_points_of_the_moment_asked();
    void time_texts_across_changes_of_offset_data();
    void time_texts_across_changes_of_offset();
    void time_texts_as_the_system_gives_them();
    void control_characters_in_names_data();
    void control_characters_in_names();
    void cancelled_exports_keep_the_old_file_data();
    void cancelled_exports_keep_the_old_file();
    void export_job_cancels_and_waits();
    void full_disk_gives_the_systems_reason_data();
    void full_disk_gives_the_systems_reason();
    void file_in_a_closed_folder_is_replaced_in_place();
    void pdf_by_the_chosen_type();

private:
    // Shared by the tests, so each uses file names of its own. Tests that list a folder to look
    // for leftovers make a separate temporary one.
    QTemporaryDir dir;
};

void Test_graph_export::initTestCase()
{
    QVERIFY(dir.isValid());
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    // The German run must really be German, or it proves nothing.
    if (qgetenv("LC_ALL").startsWith("de_DE")) {
        QCOMPARE(QLocale().decimalPoint(), QChar(','));
        QCOMPARE(QLocale().toString(1.5), QString("1,5"));
    }
}

void Test_graph_export::graph_text_file_byte_for_byte()
{
    Live_plot_fixture f;
    f.start_view();
    const auto row = f.add_row();
    const double keys[] = {T + 0.2, T + 0.9, T + 1.5};
    const double currents[] = {-12.345678, 1234567.0, 0.000015};
    const double heads[] = {36.6, 1e-300, 100.0};
    for (int i = 0; i < 3; ++i) {
        row.current->addData(keys[i], currents[i]);
        row.ext->addData(keys[i], 20.0);
        row.head->addData(keys[i], heads[i]);
    }
    f.start_trace(row, "Line-4", 6);
    QVERIFY(f.show());
    select_whole(row.head);
    select_whole(row.current);
    const QString path = dir.filePath("Line-4.txt");
    QVERIFY(write_bytes(path, "an older export\n"));

    Save_dialog_answerer answerer(path);
    QVERIFY(run_menu_entry(f, "Save to File"));
    QCOMPARE(answerer.dialog_titles, QStringList {"Save Graph"});
    QCOMPARE(answerer.proposed_names, QStringList {"Line-4.txt"});
    QVERIFY(answerer.boxes.isEmpty());
    // Local time of the test's zone (CET in November); the header ends with a TAB, every line
    // with LF CR.
    QCOMPARE(file_bytes(path),
        QByteArray("Line-4\tLine-4 Head.T\t\n\r"
                   "Tue Nov 14 23:13:20 2023\t-12.3457\t36.6\n\r"
                   "Tue Nov 14 23:13:20 2023\t1.23457e+06\t1e-300\n\r"
                   "Tue Nov 14 23:13:21 2023\t1.5e-05\t100\n\r"));
}

// The menus speak the operator's language, the files do not: the same graph saved with the
// program's translations in place and without them gives the same bytes.
void Test_graph_export::files_keep_their_form_in_the_operators_language()
{
    Live_plot_fixture f;
    f.start_view();
    const auto row = f.add_row();
    const double keys[] = {T + 0.2, T + 0.9, T + 1.5};
    const double currents[] = {-12.345678, 1234567.0, 0.000015};
    for (int i = 0; i < 3; ++i) {
        row.current->addData(keys[i], currents[i]);
        row.ext->addData(keys[i], 20.5);
        row.head->addData(keys[i], 36.6);
    }
    f.start_trace(row, "Line-4", 6);
    QVERIFY(f.show());
    select_whole(row.head);
    select_whole(row.current);

    struct Export
    {
        const char *menu_entry;
        QString path;
    };
    const auto save_all = [&](const QString &suffix) {
        const Export exports[] = {{"Save to File", dir.filePath("graph" + suffix + ".txt")},
            {"Save Data...", dir.filePath("data" + suffix + ".csv")}};
        for (const Export &e : exports) {
            Save_dialog_answerer answerer(e.path);
            if (!run_menu_entry(f, QCoreApplication::translate("Plot_interaction", e.menu_entry))
                || !answerer.boxes.isEmpty())
                return false;
        }
        return true;
    };

    install_translations(QLocale());
    const auto english_again = qScopeGuard([] { install_translations(QLocale::c()); });
    if (QLocale().language() == QLocale::German)
        QCOMPARE(QCoreApplication::translate("Plot_interaction", "Save to File"),
            QString("In Datei speichern"));
    QVERIFY(save_all("-translated"));
    install_translations(QLocale::c());
    QCOMPARE(
        QCoreApplication::translate("Plot_interaction", "Save to File"), QString("Save to File"));
    QVERIFY(save_all("-english"));

    QCOMPARE(file_bytes(dir.filePath("graph-translated.txt")),
        QByteArray("Line-4\tLine-4 Head.T\t\n\r"
                   "Tue Nov 14 23:13:20 2023\t-12.3457\t36.6\n\r"
                   "Tue Nov 14 23:13:20 2023\t1.23457e+06\t36.6\n\r"
                   "Tue Nov 14 23:13:21 2023\t1.5e-05\t36.6\n\r"));
    const QByteArray csv = file_bytes(dir.filePath("data-translated.csv"));
    QVERIFY(csv.startsWith("time,seconds since epoch,Line-4,"));
    QVERIFY(!csv.contains("36,6") && csv.contains("36.6"));
    QCOMPARE(csv, file_bytes(dir.filePath("data-english.csv")));
    QCOMPARE(file_bytes(dir.filePath("graph-translated.txt")),
        file_bytes(dir.filePath("graph-english.txt")));
}

void Test_graph_export::graph_text_file_of_an_empty_graph()
{
    Live_plot_fixture f;
    const auto row = f.add_row();
    f.start_trace(row, "Line-4", 0);
    QCOMPARE(Graph_text_file::text(snapshot_of({row.current})), QString("Line-4\t\n\r"));
}

void Test_graph_export::time_text_drops_the_fraction()
{
    QCOMPARE(Graph_text_file::time_text(T + 0.2), Graph_text_file::time_text(T + 0.9));
    QCOMPARE(Graph_text_file::time_text(T + 59.999), QString("Tue Nov 14 23:14:19 2023"));
    QCOMPARE(Graph_text_file::time_text(std::nan("")), QString());
    QCOMPARE(Graph_text_file::time_text(1e300), QString());
}

void Test_graph_export::proposed_names_data()
{
    QTest::addColumn<QString>("graph");
    QTest::addColumn<QString>("proposed");
    // clang-format off
    QTest::newRow("plain") << "Line-4" << "Line-4.txt";
    QTest::newRow("a slash would make it a path") << "Line/4" << "Line_4.txt";
    QTest::newRow("parent folder") << "../../etc/passwd" << ".._.._etc_passwd.txt";
    QTest::newRow("refused characters") << "a\\b:c*d?e\"f<g>h|i" << "a_b_c_d_e_f_g_h_i.txt";
    QTest::newRow("control characters") << QString("Line\t4\n") << "Line_4_.txt";
    QTest::newRow("temperature trace") << "Line-4 Ext.T" << "Line-4 Ext.T.txt";
    QTest::newRow("empty") << "" << "graph.txt";
    // clang-format on
}

void Test_graph_export::proposed_names()
{
    QFETCH(QString, graph);
    QFETCH(QString, proposed);
    QCOMPARE(Graph_text_file::proposed_name(graph), proposed);

    // The dialog offers it; cancelling it writes nothing and says nothing.
    Live_plot_fixture f;
    f.start_view();
    const auto row = f.add_row();
    row.current->addData(T, 1);
    f.start_trace(row, graph, 0);
    QVERIFY(f.show());
    select_whole(row.current);
    const QStringList before = QDir(QDir::currentPath()).entryList(QDir::Files);
    Save_dialog_answerer answerer;
    QVERIFY(run_menu_entry(f, "Save to File"));
    QCOMPARE(answerer.proposed_names, QStringList {proposed});
    QVERIFY(answerer.boxes.isEmpty());
    QCOMPARE(QDir(QDir::currentPath()).entryList(QDir::Files), before);
}

void Test_graph_export::graphs_of_unequal_length_are_refused()
{
    Live_plot_fixture f;
    f.start_view();
    const auto a = f.add_row();
    const auto b = f.add_row();
    for (int i = 0; i < 3; ++i)
        a.current->addData(T + i, i);
    for (int i = 0; i < 2; ++i)
        b.current->addData(T + i, i);
    f.start_trace(a, "Line-4", 0);
    f.start_trace(b, "Line-5", 0);
    QVERIFY(f.show());
    select_whole(a.current);
    select_whole(b.current);
    Save_dialog_answerer answerer(dir.filePath("unequal.txt"));
    QVERIFY(run_menu_entry(f, "Save to File"));
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes[0].title, QString("Error"));
    QCOMPARE(answerer.boxes[0].text, QString("Graphs must be of the same length"));
    QCOMPARE(answerer.boxes[0].icon, QMessageBox::Critical);
    QVERIFY(answerer.dialog_titles.isEmpty());
    QVERIFY(!QFile::exists(dir.filePath("unequal.txt")));
}

void Test_graph_export::failed_writes_are_reported_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("name");
    for (const auto &format : {qMakePair(QString("Save to File"), QString("graph.txt")),
             qMakePair(QString("Save Data..."), QString("graph.csv")),
             qMakePair(QString("Save Image..."), QString("graph.png"))}) {
        QTest::addRow("%s", qPrintable(format.second)) << format.first << format.second;
    }
}

void Test_graph_export::failed_writes_are_reported()
{
    QFETCH(QString, entry);
    QFETCH(QString, name);
    Live_plot_fixture f;
    f.start_view();
    const auto row = f.add_row();
    for (int i = 0; i < 50; ++i)
        row.current->addData(T + i, i * 1.5);
    f.start_trace(row, "Line-4", 0);
    QVERIFY(f.show());
    select_whole(row.current);

    // The export fails while it writes, as on a full disk; the old file stays as it was.
    QTemporaryDir target_dir;
    const QByteArray old_content = "an older export\n";
    const QString path = target_dir.filePath(name);
    QVERIFY(write_bytes(path, old_content));
    Save_dialog_answerer answerer(path);
    {
        File_size_limit limit(old_content.size() + 10);
        QVERIFY(run_menu_entry(f, entry));
    }
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes[0].title, QString("Error"));
    QCOMPARE(answerer.boxes[0].icon, QMessageBox::Critical);
    const QString said = answerer.boxes[0].text;
    const QString lead = "The file " + path + " could not be written: ";
    QVERIFY2(said.startsWith(lead) && said.size() > lead.size(), qPrintable(said));
    QCOMPARE(file_bytes(path), old_content);
    // No half-written scratch file is left beside it.
    QCOMPARE(QDir(target_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {name});
}

void Test_graph_export::fifo_targets_are_refused_data()
{
    failed_writes_are_reported_data();
}

// In a folder that takes no new file the export goes into the target itself: a FIFO there held
// the export's thread in open() until a reader came, so neither Cancel nor quitting could end
// it.
void Test_graph_export::fifo_targets_are_refused()
{
    QFETCH(QString, entry);
    QFETCH(QString, name);
    Live_plot_fixture f;
    f.start_view();
    const auto row = f.add_row();
    for (int i = 0; i < 50; ++i)
        row.current->addData(T + i, i * 1.5);
    f.start_trace(row, "Line-4", 0);
    QVERIFY(f.show());
    select_whole(row.current);

    QTemporaryDir target_dir;
    const QString path = target_dir.filePath(name);
    Fifo_target fifo(path);
    QVERIFY(fifo.made);
    Save_dialog_answerer answerer(path);
    {
        Closed_folder closed(target_dir.path());
        QVERIFY(!closed.can_create());
        QVERIFY(run_menu_entry(f, entry));
    }
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes[0].text,
        "The file " + path + " could not be written: it is a FIFO, not a regular file");
    QCOMPARE(fifo.bytes_read.load(), qint64(0));
}

void Test_graph_export::files_that_cannot_be_opened_are_reported()
{
    Live_plot_fixture f;
    const auto row = f.add_row();
    row.current->addData(T, 1);
    f.start_trace(row, "Line-4", 0);
    const QString folder = dir.filePath("missing");
    const QList<Write_result> results = {
        Graph_text_file::write(folder + "/graph.txt", snapshot_of({row.current})),
        Graph_csv_file::write(folder + "/graph.csv", snapshot_of({row.current})),
        Plot_image_file::write(f.plot, folder + "/graph.png"),
        Plot_image_file::write(f.plot, folder + "/graph.pdf"),
    };
    for (const Write_result &result : results) {
        QVERIFY(!result.ok);
        QVERIFY(!result.error.isEmpty());
    }
    QVERIFY(!QFileInfo::exists(folder));
}

void Test_graph_export::csv_keeps_every_double()
{
    Live_plot_fixture f;
    f.start_view();
    const auto row = f.add_row();
    // Values of any size a unit could send; the plot cannot draw 1e300 in reasonable time.
    QList<double> values = {0.1, 1.0 / 3, 1e-300, -9.87654321e15, 5e-324, 123456789.123456789, -0.0,
        std::nan(""), 2.5e6, -12.345678901234567};
    QRandomGenerator random(4711);
    while (values.size() < 1000)
        values << (random.generateDouble() - 0.5) * std::pow(10.0, random.bounded(-12, 12));
    QList<double> keys;
    for (int i = 0; i < values.size(); ++i) {
        keys << T + 0.25 + i * 0.001 + random.generateDouble() * 1e-4;
        row.current->addData(keys[i], values[i]);
        row.ext->addData(keys[i], -values[i] / 7);
    }
    f.start_trace(row, "Line-4", 2);
    QVERIFY(f.show());
    const QString path = dir.filePath("round-trip.csv");
    Save_dialog_answerer answerer(path);
    QVERIFY(run_menu_entry(f, "Save Data..."));
    QCOMPARE(answerer.dialog_titles, QStringList {"Save Data"});
    QCOMPARE(answerer.proposed_names, QStringList {"Line-4.csv"});
    QVERIFY(answerer.boxes.isEmpty());

    const Csv csv = read_csv(path);
    QCOMPARE(csv.header, QStringList({"time", "seconds since epoch", "Line-4", "Line-4 Ext.T"}));
    QCOMPARE(csv.rows.size(), values.size());
    for (int i = 0; i < values.size(); ++i) {
        const QStringList &cells = csv.rows[i];
        QCOMPARE(cells.size(), 4);
        QVERIFY2(cells[1].toDouble() == keys[i], qPrintable(cells[1]));
        QVERIFY2(same_double(cells[2].toDouble(), values[i]), qPrintable(cells[2]));
        QVERIFY2(same_double(cells[3].toDouble(), -values[i] / 7), qPrintable(cells[3]));
    }
    // Local time of the test's zone, microseconds and offset.
    QVERIFY2(csv.rows[0][0].startsWith("2023-11-14T23:13:20.25"), qPrintable(csv.rows[0][0]));
    QCOMPARE(csv.rows[0][0].size(), QString("2023-11-14T23:13:20.250000+01:00").size());
    QVERIFY(csv.rows[0][0].endsWith("+01:00"));
    QCOMPARE(Graph_csv_file::iso_time(T + 0.25), QString("2023-11-14T23:13:20.250000+01:00"));
    QCOMPARE(Graph_csv_file::iso_time(T - 0.000001), QString("2023-11-14T23:13:19.999999+01:00"));
}

void Test_graph_export::csv_puts_other_keys_in_columns_of_their_own()
{
    Live_plot_fixture f;
    f.start_view();
    const auto a = f.add_row();
    const auto b = f.add_row();
    for (int i = 0; i < 3; ++i) {
        a.current->addData(T + i, i + 0.5);
        a.head->addData(T + i, 30 + i);
    }
    for (int i = 0; i < 2; ++i)
        b.current->addData(T + 0.5 + i, -i);
    f.start_trace(a, "Line-4", 4);
    f.start_trace(b, "Line, \"5\"", 0);
    select_whole(a.current);
    select_whole(b.current);
    select_whole(a.head);
    const QString path = dir.filePath("columns.csv");
    QVERIFY(Graph_csv_file::write(path, snapshot_of(f.plot->selectedGraphs())).ok);
    const QList<QByteArray> lines = file_bytes(path).split('\n');
    QCOMPARE(lines.size(), 5); // header, three rows, and the end of the last line
    QCOMPARE(lines[0],
        QByteArray("time,seconds since epoch,Line-4,Line-4 Head.T,"
                   "time,seconds since epoch,\"Line, \"\"5\"\"\""));
    QVERIFY2(lines[1].endsWith(",1700000000,0.5,30," + Graph_csv_file::iso_time(T + 0.5).toUtf8()
                 + ",1700000000.5,0"),
        lines[1].constData());
    QVERIFY(lines[2].endsWith(
        ",1700000001,1.5,31," + Graph_csv_file::iso_time(T + 1.5).toUtf8() + ",1700000001.5,-1"));
    QVERIFY(lines[3].endsWith(",1700000002,2.5,32,,,"));
    QVERIFY(lines[4].isEmpty());
}

void Test_graph_export::csv_without_a_selection_takes_the_visible_graphs()
{
    Live_plot_fixture f;
    f.start_view();
    const auto row = f.add_row();
    const auto hidden = f.add_row();
    row.current->addData(T, 1);
    row.adc->addData(T, 40);
    hidden.current->addData(T, 2);
    f.start_trace(row, "Line-4", 1);
    QVERIFY(f.show());
    const QString path = dir.filePath("visible.csv");
    Save_dialog_answerer answerer(path);
    QVERIFY(run_menu_entry(f, "Save Data..."));
    const Csv csv = read_csv(path);
    QCOMPARE(csv.header, QStringList({"time", "seconds since epoch", "Line-4", "Line-4 ADC T"}));
    QCOMPARE(csv.rows.size(), 1);
    QCOMPARE(csv.rows[0].mid(1), QStringList({"1700000000", "1", "40"}));
}

void Test_graph_export::png_at_the_widgets_size()
{
    Live_plot_fixture f;
    f.start_view();
    const auto row = f.add_row();
    for (int i = 0; i < 60; ++i)
        row.current->addData(T + i, 100 * std::sin(i / 5.0));
    f.start_trace(row, "Line-4", 0);
    QVERIFY(f.show());
    const QString path = dir.filePath("plot.png");
    Save_dialog_answerer answerer(path);
    QVERIFY(run_menu_entry(f, "Save Image..."));
    QCOMPARE(answerer.dialog_titles, QStringList {"Save Image"});
    QCOMPARE(answerer.proposed_names, QStringList {"plot.png"});
    QVERIFY(answerer.boxes.isEmpty());
    QImage image;
    QVERIFY(image.load(path, "PNG"));
    QCOMPARE(image.size(), f.plot->size());
    QVERIFY(image.pixelColor(image.width() / 2, 2).isValid());
}

void Test_graph_export::pdf_by_the_chosen_type()
{
    Live_plot_fixture f;
    f.start_view();
    QVERIFY(f.show());
    // Without an extension the chosen file type gives it.
    const QString path = dir.filePath("plot-vector");
    Save_dialog_answerer answerer(path, "PDF File (*.pdf)");
    QVERIFY(run_menu_entry(f, "Save Image..."));
    QVERIFY(answerer.boxes.isEmpty());
    QVERIFY(file_bytes(path + ".pdf").startsWith("%PDF-"));
    QVERIFY(!QFile::exists(path));
}

void Test_graph_export::exports_hold_the_points_of_the_moment_asked_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("name");
    // clang-format off
    QTest::newRow("text") << "Save to File" << "moment.txt";
    QTest::newRow("csv") << "Save Data..." << "moment.csv";
    QTest::newRow("png") << "Save Image..." << "moment.png";
    // clang-format on
}

void Test_graph_export::exports_hold_the_points_of_the_moment_asked()
{
    QFETCH(QString, entry);
    QFETCH(QString, name);
    Live_plot_fixture f;
    f.start_view();
    const auto a = f.add_row();
    const auto b = f.add_row();
    for (int i = 0; i < 3; ++i) {
        a.current->addData(T + i, i + 0.5);
        b.current->addData(T + i, -i - 0.25);
    }
    f.start_trace(a, "Line-4", 0);
    f.start_trace(b, "Line-5", 0);
    QVERIFY(f.show());
    select_whole(a.current);
    select_whole(b.current);
    const QImage picture = f.plot->toPixmap().toImage();

    // The first unit goes on streaming while the operator picks the file.
    const QString path = dir.filePath(name);
    Save_dialog_answerer answerer(path);
    answerer.while_dialog_open = [&] {
        for (int i = 3; i < 20000; ++i)
            a.current->addData(T + i * 0.001 + 3, 1000.0 + i);
        f.plot->replot();
    };
    QVERIFY(run_menu_entry(f, entry));
    QCOMPARE(answerer.dialog_titles.size(), 1);
    QVERIFY(answerer.boxes.isEmpty());
    if (name.endsWith(".txt")) {
        QCOMPARE(file_bytes(path),
            QByteArray("Line-4\tLine-5\t\n\r"
                       "Tue Nov 14 23:13:20 2023\t0.5\t-0.25\n\r"
                       "Tue Nov 14 23:13:21 2023\t1.5\t-1.25\n\r"
                       "Tue Nov 14 23:13:22 2023\t2.5\t-2.25\n\r"));
    } else if (name.endsWith(".csv")) {
        const Csv csv = read_csv(path);
        QCOMPARE(csv.rows.size(), 3);
        QCOMPARE(csv.rows[2].mid(1), QStringList({"1700000002", "2.5", "-2.25"}));
    } else {
        QImage saved;
        QVERIFY(saved.load(path, "PNG"));
        QCOMPARE(saved.convertToFormat(picture.format()), picture);
    }
}

void Test_graph_export::time_texts_across_changes_of_offset_data()
{
    // The test's zone: CET, CEST from the last Sunday of March 01:00 UTC to the last Sunday of
    // October 01:00 UTC.
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("iso");
    const qint64 spring = 1679792400; // 2023-03-26 01:00:00 UTC
    const qint64 autumn = 1698541200; // 2023-10-29 01:00:00 UTC
    // clang-format off
    QTest::newRow("before spring") << spring - 1 << "Sun Mar 26 01:59:59 2023" << "2023-03-26T01:59:59.000000+01:00";
    QTest::newRow("spring") << spring << "Sun Mar 26 03:00:00 2023" << "2023-03-26T03:00:00.000000+02:00";
    QTest::newRow("before autumn") << autumn - 1 << "Sun Oct 29 02:59:59 2023" << "2023-10-29T02:59:59.000000+02:00";
    QTest::newRow("autumn") << autumn << "Sun Oct 29 02:00:00 2023" << "2023-10-29T02:00:00.000000+01:00";
    QTest::newRow("leap day") << qint64(1709164800) << "Thu Feb 29 01:00:00 2024" << "2024-02-29T01:00:00.000000+01:00";
    QTest::newRow("epoch") << qint64(0) << "Thu Jan 1 01:00:00 1970" << "1970-01-01T01:00:00.000000+01:00";
    QTest::newRow("before the epoch")
        << qint64(-86400 * 365) << "Wed Jan 1 01:00:00 1969" << "1969-01-01T01:00:00.000000+01:00";
    // clang-format on
}

void Test_graph_export::time_texts_across_changes_of_offset()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QFETCH(QString, iso);
    QCOMPARE(Graph_text_file::time_text(double(seconds)), text);
    QCOMPARE(Graph_csv_file::iso_time(double(seconds)), iso);
}

void Test_graph_export::time_texts_as_the_system_gives_them()
{
    // Every second of a written file, across both changes of offset of a year and in the
    // years the quick path leaves to the system, as the system's own local time names it.
    QList<qint64> seconds;
    for (qint64 change : {qint64(1679792400), qint64(1698541200)}) {
        for (qint64 s = change - 4000; s < change + 4000; ++s)
            seconds << s;
    }
    for (qint64 s : {qint64(-62135596800), qint64(-30610224000), qint64(253402300799), qint64(-1),
             qint64(1700000000)})
        seconds << s;
    Live_plot_fixture f;
    const auto row = f.add_row();
    for (qint64 s : seconds)
        row.current->addData(double(s), 1.0);
    f.start_trace(row, "Line-4", 0);
    // Keys are sorted by the graph: compare in its order.
    std::sort(seconds.begin(), seconds.end());
    const QString path = dir.filePath("changes.txt");
    QVERIFY(Graph_text_file::write(path, snapshot_of({row.current})).ok);
    const QList<QByteArray> lines = file_bytes(path).split('\n');
    QCOMPARE(lines.size(), seconds.size() + 2);
    for (int i = 0; i < seconds.size(); ++i) {
        const QDateTime time = QDateTime::fromSecsSinceEpoch(seconds[i]);
        const QByteArray expected
            = "\r" + QLocale::c().toString(time, "ddd MMM d HH:mm:ss yyyy").toLatin1() + "\t1";
        QCOMPARE(lines[i + 1], expected);
        const QString iso = Graph_csv_file::iso_time(double(seconds[i]));
        QVERIFY2(iso.startsWith(QLocale::c().toString(time, "yyyy-MM-dd'T'HH:mm:ss.000000")),
            qPrintable(iso));
        const int offset = time.offsetFromUtc();
        QVERIFY2(iso.endsWith(QString::asprintf("%c%02d:%02d", offset < 0 ? '-' : '+',
                     std::abs(offset) / 3600, std::abs(offset) / 60 % 60)),
            qPrintable(iso));
    }
}

void Test_graph_export::control_characters_in_names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("csv_header");
    // clang-format off
    QTest::newRow("tab")
        << QString("Line\t4") << QByteArray("Line 4\t\n\r") << QByteArray("time,seconds since epoch,Line\t4");
    QTest::newRow("line feed")
        << QString("Line\n4") << QByteArray("Line 4\t\n\r") << QByteArray("time,seconds since epoch,\"Line\n4\"");
    QTest::newRow("carriage return")
        << QString("Line\r\n4") << QByteArray("Line  4\t\n\r") << QByteArray("time,seconds since epoch,\"Line\r\n4\"");
    QTest::newRow("other controls")
        << QString("L\x01i\x1bne\x7f") << QByteArray("L i ne \t\n\r")
        << QByteArray("time,seconds since epoch,L\x01i\x1bne\x7f");
    // clang-format on
}

void Test_graph_export::control_characters_in_names()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, csv_header);
    Live_plot_fixture f;
    f.start_view();
    const auto row = f.add_row();
    row.current->addData(T, 1);
    f.start_trace(row, name, 0);
    QVERIFY(f.show());
    select_whole(row.current);
    const QString path = dir.filePath("names.txt");
    Save_dialog_answerer answerer(path);
    QVERIFY(run_menu_entry(f, "Save to File"));
    QVERIFY(answerer.boxes.isEmpty());
    QCOMPARE(file_bytes(path), header + "Tue Nov 14 23:13:20 2023\t1\n\r");

    const QString csv_path = dir.filePath("names.csv");
    QVERIFY(Graph_csv_file::write(csv_path, snapshot_of({row.current})).ok);
    QCOMPARE(file_bytes(csv_path).left(csv_header.size() + 1), csv_header + "\n");
}

void Test_graph_export::cancelled_exports_keep_the_old_file_data()
{
    QTest::addColumn<QString>("name");
    // clang-format off
    QTest::newRow("text") << "cancelled.txt";
    QTest::newRow("csv") << "cancelled.csv";
    QTest::newRow("png") << "cancelled.png";
    QTest::newRow("pdf") << "cancelled.pdf";
    // clang-format on
}

void Test_graph_export::cancelled_exports_keep_the_old_file()
{
    QFETCH(QString, name);
    Live_plot_fixture f;
    f.start_view();
    const auto row = f.add_row();
    for (int i = 0; i < 10000; ++i)
        row.current->addData(T + i * 0.01, i);
    f.start_trace(row, "Line-4", 0);
    QVERIFY(f.show());
    QTemporaryDir target_dir;
    const QString path = target_dir.filePath(name);
    const QByteArray old_content = "an older export\n";
    QVERIFY(write_bytes(path, old_content));

    Export_progress progress;
    progress.cancel();
    const Graph_snapshot graphs = snapshot_of({row.current});
    Write_result result;
    if (name.endsWith(".txt"))
        result = Graph_text_file::write(path, graphs, &progress);
    else if (name.endsWith(".csv"))
        result = Graph_csv_file::write(path, graphs, &progress);
    else
        result = Plot_image_file::write(Plot_image_file::picture_of(f.plot), path, &progress);
    QVERIFY(!result.ok);
    QVERIFY(result.cancelled);
    QCOMPARE(file_bytes(path), old_content);
    QCOMPARE(QDir(target_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {name});
}

void Test_graph_export::export_job_cancels_and_waits()
{
    // The work runs until it is told to stop, as a long export does.
    QSemaphore running;
    std::atomic<bool> saw_cancel {false};
    auto work = [&](Export_progress &progress) {
        progress.set_total(2);
        progress.set_done(1);
        running.release();
        while (!progress.cancelled())
            QThread::msleep(1);
        saw_cancel = true;
        return Write_result {false, QString(), true};
    };
    {
        Export_job job(work);
        QSignalSpy finished(&job, &Export_job::finished);
        job.start();
        QVERIFY(running.tryAcquire(1, 60000));
        QCOMPARE(job.fraction(), 0.5);
        job.cancel();
        QVERIFY(finished.wait(60000));
        const auto result = finished.first().first().value<Write_result>();
        QVERIFY(result.cancelled);
        QVERIFY(!result.ok);
    }
    QVERIFY(saw_cancel);
    // Deleting a job that still runs stops its work and waits for it.
    saw_cancel = false;
    {
        Export_job job(work);
        job.start();
        QVERIFY(running.tryAcquire(1, 60000));
    }
    QVERIFY(saw_cancel);
}

void Test_graph_export::full_disk_gives_the_systems_reason_data()
{
    failed_writes_are_reported_data();
}

void Test_graph_export::full_disk_gives_the_systems_reason()
{
    QFETCH(QString, entry);
    QFETCH(QString, name);
    Live_plot_fixture f;
    f.start_view();
    const auto row = f.add_row();
    for (int i = 0; i < 5000; ++i)
        row.current->addData(T + i * 0.01, i * 1.5);
    f.start_trace(row, "Line-4", 0);
    QVERIFY(f.show());
    select_whole(row.current);
    QTemporaryDir target_dir;
    Small_file_system disk(target_dir.path());
    if (!disk.mounted)
        QSKIP(qPrintable("no small file system to fill: " + disk.error));
    const QByteArray old_content = "an older export\n";
    const QString path = target_dir.filePath(name);
    QVERIFY(write_bytes(path, old_content));
    // Fill the disk but for a few blocks.
    QVERIFY(write_bytes(target_dir.filePath("filler"), QByteArray(56 * 1024, 'x')));

    Save_dialog_answerer answerer(path);
    QVERIFY(run_menu_entry(f, entry));
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes[0].text,
        "The file " + path + " could not be written: " + QString(std::strerror(ENOSPC)));
    QCOMPARE(file_bytes(path), old_content);
    QCOMPARE(QDir(target_dir.path()).entryList(QDir::Files | QDir::Hidden),
        QStringList({"filler", name}));
}

void Test_graph_export::file_in_a_closed_folder_is_replaced_in_place()
{
    Live_plot_fixture f;
    f.start_view();
    const auto row = f.add_row();
    row.current->addData(T, 2.5);
    f.start_trace(row, "Line-4", 0);
    QVERIFY(f.show());
    select_whole(row.current);
    QTemporaryDir target_dir;
    const QString path = target_dir.filePath("shared.txt");
    QVERIFY(write_bytes(path, "an older export that was longer than the new one\n"));
    {
        Closed_folder closed(target_dir.path());
        if (closed.can_create())
            QSKIP("no way to close a folder here");
        Save_dialog_answerer answerer(path);
        QVERIFY(run_menu_entry(f, "Save to File"));
        QVERIFY2(answerer.boxes.isEmpty(), qPrintable(answerer.boxes.value(0).text));
    }
    QCOMPARE(file_bytes(path), QByteArray("Line-4\t\n\rTue Nov 14 23:13:20 2023\t2.5\n\r"));
    QCOMPARE(
        QDir(target_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {"shared.txt"});
}

QTEST_MAIN(Test_graph_export)
#include "test_graph_export.moc"
