// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/recording_opener.h"

#include "plot/plot_settings.h"
#include "record/record_settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressDialog>
#include <QStatusBar>
#include <QTimer>
#include <qcustomplot.h>

namespace {
QString tr_window(const char *text, int n = -1)
{
    // lupdate takes this for tr(): the texts are the class's own.
    return QCoreApplication::translate("Recording_opener", text, nullptr, n);
}
} // namespace

Recording_opener::Recording_opener(
    QCustomPlot *plot, QStatusBar *status_bar, int points_per_graph, QWidget *window)
    : QObject(window), plot(plot), status_bar(status_bar), points_per_graph(points_per_graph),
      window(window), opened(plot)
{
    connect(&loader, &Recording_loader::finished, this, &Recording_opener::loaded);
}

QString Recording_opener::recordings_folder()
{
    // Where the viewer records, so the newest recordings are at hand.
    const QString folder = Record_settings::folder();
    return QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

void Recording_opener::open()
{
    if (loading())
        return;
    const QStringList paths = QFileDialog::getOpenFileNames(window, tr_window("Open Recording"),
        recordings_folder(), tr_window("HDF5 Recording (*.h5 *.hdf5);; All (*.*)"));
    if (!paths.isEmpty())
        open_files(paths);
}

void Recording_opener::open_files(const QStringList &paths)
{
    // Opened traces share the plot's memory budget with the live ones.
    const qint64 points_budget
        = Plot_settings::memory_budget_bytes() / qint64(sizeof(QCPGraphData));
    if (loading() || !loader.start(paths, points_per_graph, points_budget))
        return;
    // Not modal: the units in the table stay in the operator's hands while a long file loads.
    auto *dialog = new QProgressDialog(
        tr_window("Opening recordings..."), tr_window("Cancel"), 0, 1000, window);
    dialog->setWindowTitle(tr_window("Open Recording"));
    dialog->setMinimumDuration(300);
    dialog->setAutoReset(false);
    dialog->setAutoClose(false);
    connect(dialog, &QProgressDialog::canceled, &loader, &Recording_loader::cancel);
    connect(&loader, &Recording_loader::progress, dialog, &QProgressDialog::setValue);
    progress_dialog = dialog;
    status_bar->showMessage(tr_window("Opening %n recording(s)...", paths.size()));
}

void Recording_opener::loaded(const QVector<Opened_recording> &result, bool cancelled)
{
    if (progress_dialog) {
        progress_dialog->hide();
        progress_dialog->deleteLater();
    }
    if (cancelled) {
        status_bar->showMessage(tr_window("Opening cancelled"), 5000);
        emit load_finished();
        return;
    }
    // The result is kept in members because adding is spread over many turns of the event loop;
    // the two indices mark the next trace to add.
    adding = result;
    adding_recording = 0;
    adding_trace = 0;
    // Noted before anything is added, so that traces_present(true) is emitted only when the plot
    // goes from no opened traces to some.
    had_traces = !opened.isEmpty();
    add_next_trace();
}

void Recording_opener::add_next_trace()
{
    while (adding_recording < adding.size()) {
        Opened_recording &recording = adding[adding_recording];
        if (adding_trace == 0 && recording.error.isEmpty())
            recording_number = opened.next_recording_number();
        if (adding_trace < recording.traces.size()) {
            opened.add(recording.traces[adding_trace], recording_number);
            // The plot holds the points now; the copy here can go.
            recording.traces[adding_trace].points = QVector<QCPGraphData>();
            recording.traces[adding_trace].summary = QVector<Summary_graph::Block>();
            ++adding_trace;
            QTimer::singleShot(0, this, &Recording_opener::add_next_trace);
            return;
        }
        ++adding_recording;
        adding_trace = 0;
    }
    opened.show_added();
    int shown = 0;
    for (const Opened_recording &recording : qAsConst(adding))
        shown += recording.error.isEmpty() ? 1 : 0;
    status_bar->showMessage(tr_window("Opened %n recording(s)", shown), 5000);
    if (!had_traces && !opened.isEmpty())
        emit traces_present(true);
    const QVector<Opened_recording> result = std::move(adding);
    adding.clear();
    report(result);
    emit load_finished();
}

void Recording_opener::report(const QVector<Opened_recording> &result)
{
    // A recording goes into one list at most: with an error its notes are not shown. A single
    // error makes the whole box critical, while notes alone make it a warning.
    QStringList errors;
    QStringList notes;
    for (const Opened_recording &recording : result) {
        const QString file = QDir::toNativeSeparators(recording.path);
        if (!recording.error.isEmpty())
            errors << tr_window("%1 could not be opened: %2").arg(file, recording.error);
        else if (!recording.notes.isEmpty())
            notes << tr_window("%1 was opened as far as it is readable:\n%2")
                         .arg(file, recording.notes.join(QLatin1Char('\n')));
    }
    if (errors.isEmpty() && notes.isEmpty())
        return;
    // The texts come from files: never rendered as markup.
    QMessageBox box(errors.isEmpty() ? QMessageBox::Warning : QMessageBox::Critical,
        tr_window("Open Recording"), (errors + notes).join(QStringLiteral("\n\n")), QMessageBox::Ok,
        window);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void Recording_opener::close_all()
{
    // With nothing open there is no change to announce, so traces_present(false) is not emitted.
    if (opened.isEmpty())
        return;
    opened.remove_all();
    emit traces_present(false);
}
