// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/plot_interaction.h"

#include "plot/axis_limits.h"
#include "plot/graph_csv_file.h"
#include "plot/graph_snapshot.h"
#include "plot/graph_text_file.h"
#include "plot/plot_image_file.h"
#include "settings/save_folder.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>

namespace {

// lupdate takes this for tr(): the texts are the class's own.
QString tr_window(const char *text)
{
    return QCoreApplication::translate("Plot_interaction", text);
}

// Looks at the axis line part only. A click on the tick labels counts as well, because
// selectionChanged() has by then spread the selection over both parts.
bool axis_selected(const QCPAxis *axis)
{
    return axis->selectedParts().testFlag(QCPAxis::spAxis);
}

bool tick_labels_selected(const QCPAxis *axis)
{
    return axis->selectedParts().testFlag(QCPAxis::spTickLabels);
}

// One entry of the legend menu: text is the untranslated source string, passed through tr_window()
// when the menu is built, and alignment is what moveLegend() later applies.
struct Legend_place
{
    const char *text;
    Qt::Alignment alignment;
};

const Legend_place legend_places[] = {
    {QT_TRANSLATE_NOOP("Plot_interaction", "Move to top left"), Qt::AlignTop | Qt::AlignLeft},
    {QT_TRANSLATE_NOOP("Plot_interaction", "Move to top center"), Qt::AlignTop | Qt::AlignHCenter},
    {QT_TRANSLATE_NOOP("Plot_interaction", "Move to top right"), Qt::AlignTop | Qt::AlignRight},
    {QT_TRANSLATE_NOOP("Plot_interaction", "Move to bottom right"),
        Qt::AlignBottom | Qt::AlignRight},
    {QT_TRANSLATE_NOOP("Plot_interaction", "Move to bottom left"), Qt::AlignBottom | Qt::AlignLeft},
};

} // namespace

// The window becomes the QObject parent and so owns this object. Inside the body the names plot,
// start_time and window mean the parameters, and start_time has already been moved from there, so
// it must not be called here.
Plot_interaction::Plot_interaction(
    QCustomPlot *plot, std::function<double()> start_time, QWidget *window)
    : QObject(window), plot(plot), start_time(std::move(start_time)), window(window)
{
    // rangeChanged has a second overload that also carries the old range, so qOverload has to pick
    // the one with the new range alone.
    connect(plot->xAxis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged), this,
        &Plot_interaction::onXRangeChanged);
    connect(plot->yAxis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged), this,
        &Plot_interaction::onYRangeChanged);
    connect(plot, &QCustomPlot::selectionChangedByUser, this, &Plot_interaction::selectionChanged);
    connect(plot, &QCustomPlot::mousePress, this, &Plot_interaction::mousePress);
    connect(plot, &QCustomPlot::mouseWheel, this, &Plot_interaction::mouseWheel);
    connect(plot, &QCustomPlot::customContextMenuRequested, this,
        &Plot_interaction::contextMenuRequest);
    // The desktop's Save keys (Ctrl+S) anywhere in the window: the traces clicked go to a
    // file, or else the plot to a picture.
    auto *save_keys = new QAction(tr_window("Save"), window);
    save_keys->setShortcuts(QKeySequence::Save);
    save_keys->setShortcutContext(Qt::WindowShortcut);
    // A shortcut works only while its action belongs to a widget; this one is in no menu, so it is
    // added to the window itself.
    window->addAction(save_keys);
    connect(save_keys, &QAction::triggered, this, &Plot_interaction::save_with_keys);
}

Plot_interaction::~Plot_interaction() = default;

void Plot_interaction::onXRangeChanged(const QCPRange &range)
{
    // Setting the range inside its own change signal calls this slot again. The axis emits nothing
    // when the range is unchanged, so the nesting stops as soon as time_range() gives back the
    // range it was given.
    plot->xAxis->setRange(Axis_limits::time_range(range, start_time()));
}

void Plot_interaction::onYRangeChanged(const QCPRange &range)
{
    // The last accepted range is both input and result: the limit is worked out from the range
    // just asked for and the one held before, and the outcome is the reference for the next
    // change.
    last_y_range = Axis_limits::current_range(range, last_y_range);
    // An empty range (none accepted yet) is refused by the axis, which then stays as it is.
    plot->yAxis->setRange(last_y_range);
}

void Plot_interaction::selectionChanged()
{
    for (int i = 0; i < plot->graphCount(); ++i) {
        QCPGraph *graph = plot->graph(i);
        QCPPlottableLegendItem *item = plot->legend->itemWithPlottable(graph);
        // A trace without a legend entry gives a null item and is passed over.
        if (item && (item->selected() || graph->selected()))
            item->setSelected(true);
    }
    // Clicking either the axis line or its numbers ends up selecting both, which lets mousePress()
    // and mouseWheel() test the line alone. The top axis takes no part.
    for (QCPAxis *axis : {plot->xAxis, plot->yAxis, plot->yAxis2}) {
        if (axis_selected(axis) || tick_labels_selected(axis))
            axis->setSelectedParts(QCPAxis::spAxis | QCPAxis::spTickLabels);
    }
}

// QCustomPlot emits this signal before it begins the drag, so what is set here governs the drag of
// this very press. The axes are tested in a fixed order: with several selected, the time axis
// wins, then yAxis, then yAxis2.
void Plot_interaction::mousePress()
{
    QCPAxisRect *rect = plot->axisRect();
    if (axis_selected(plot->xAxis)) {
        // The orientation is what holds the drag to one axis. Both axes are still handed over as a
        // horizontal and vertical pair, but with only Qt::Horizontal allowed the vertical one
        // stays put.
        rect->setRangeDrag(plot->xAxis->orientation());
        rect->setRangeDragAxes(plot->xAxis, plot->yAxis);
    } else if (axis_selected(plot->yAxis)) {
        rect->setRangeDrag(plot->yAxis->orientation());
        rect->setRangeDragAxes(plot->xAxis, plot->yAxis);
    } else if (axis_selected(plot->yAxis2)) {
        rect->setRangeDrag(plot->yAxis2->orientation());
        // Here yAxis2 takes the vertical place in the pair; in the other branches a drag never
        // moves it.
        rect->setRangeDragAxes(plot->xAxis, plot->yAxis2);
    } else {
        // The axis rect keeps its settings between presses, so the free drag must be set again or
        // the limit from an earlier selection would stay in force.
        rect->setRangeDrag(Qt::Horizontal | Qt::Vertical);
        rect->setRangeDragAxes(plot->xAxis, plot->yAxis);
    }
}

// Emitted before the zoom is carried out, as with mousePress(), so the choice applies to this
// wheel step. The order of the tests is the same too.
void Plot_interaction::mouseWheel()
{
    QCPAxisRect *rect = plot->axisRect();
    if (axis_selected(plot->xAxis)) {
        rect->setRangeZoomAxes(plot->xAxis, plot->yAxis);
        rect->setRangeZoom(plot->xAxis->orientation());
    } else if (axis_selected(plot->yAxis)) {
        rect->setRangeZoomAxes(plot->xAxis, plot->yAxis);
        rect->setRangeZoom(plot->yAxis->orientation());
    } else if (axis_selected(plot->yAxis2)) {
        rect->setRangeZoomAxes(plot->xAxis, plot->yAxis2);
        rect->setRangeZoom(plot->yAxis2->orientation());
    } else {
        // With nothing selected the wheel zooms the current axis and leaves the time alone.
        rect->setRangeZoomAxes(plot->xAxis, plot->yAxis);
        rect->setRangeZoom(Qt::Vertical);
    }
}

void Plot_interaction::contextMenuRequest(QPoint pos)
{
    auto *menu = new QMenu(window);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (plot->legend->selectTest(pos, false) >= 0 && plot->selectedGraphs().isEmpty()) {
        add_legend_actions(menu);
        if (legend_entry_actions)
            legend_entry_actions(menu, pos);
    } else {
        add_graph_and_axis_actions(menu);
    }
    menu->popup(plot->mapToGlobal(pos));
}

void Plot_interaction::add_legend_actions(QMenu *menu)
{
    for (const Legend_place &place : legend_places) {
        QAction *action
            = menu->addAction(tr_window(place.text), this, &Plot_interaction::moveLegend);
        // The alignment travels as a plain int in the action's data, where moveLegend() reads it
        // back: top left is 0x20 | 0x01, stored as 33.
        action->setData(int(place.alignment));
    }
}

void Plot_interaction::add_graph_and_axis_actions(QMenu *menu)
{
    // The trace actions are always listed, so that they can be found; they work on the traces
    // clicked before.
    const bool graph_selected = !plot->selectedGraphs().isEmpty();
    const QString hint = tr_window("Click a trace first to select it");
    menu->setToolTipsVisible(true);
    for (QAction *action :
        {menu->addAction(tr_window("Points/Line"), this, &Plot_interaction::interpolate),
            menu->addAction(tr_window("Save to File"), this, &Plot_interaction::save_to_file)}) {
        action->setEnabled(graph_selected);
        if (!graph_selected) {
            action->setToolTip(hint);
            action->setStatusTip(hint);
        }
    }
    menu->addSeparator();
    menu->addAction(tr_window("Autoscale Current"), this, &Plot_interaction::auto_scale_yAxis);
    menu->addAction(tr_window("Autoscale Temperature"), this, &Plot_interaction::auto_scale_yAxis2);
    menu->addAction(tr_window("Autoscale Time"), this, &Plot_interaction::auto_scale_xAxis);
    QAction *follow = menu->addAction(tr_window("Current Axis Follows Readings"));
    follow->setCheckable(true);
    follow->setChecked(follow_current);
    connect(follow, &QAction::toggled, this, &Plot_interaction::set_follow_current);
    for (QAction *action : qAsConst(view_actions))
        menu->addAction(action);
    menu->addSeparator();
    menu->addAction(tr_window("Save Image..."), this, &Plot_interaction::save_image);
    if (!graphs_for_data().isEmpty())
        menu->addAction(tr_window("Save Data..."), this, &Plot_interaction::save_data);
}

void Plot_interaction::set_follow_current(bool on)
{
    // The signal goes out on a real change only, so a control that is connected both ways cannot
    // set off an endless exchange.
    if (follow_current == on)
        return;
    follow_current = on;
    emit follow_current_changed(on);
}

void Plot_interaction::moveLegend()
{
    // The chosen place is known only through the action that sent the signal; called directly,
    // this slot has no sender and does nothing.
    auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    // Without the flag, an action with no number in its data would read as 0 and be applied as an
    // alignment.
    bool is_integer = false;
    const int alignment = action->data().toInt(&is_integer);
    if (!is_integer)
        return;
    // Inset 0 is where QCustomPlot puts its default legend; another element inserted before it
    // would be moved instead.
    plot->axisRect()->insetLayout()->setInsetAlignment(0, Qt::Alignment(alignment));
    plot->replot();
}

void Plot_interaction::interpolate()
{
    const QList<QCPGraph *> selected = plot->selectedGraphs();
    if (selected.isEmpty())
        return;
    // Only the first selected trace is switched. Its line style serves as the state: a trace with
    // a line becomes crosses of size 6, and one without gets its line back and loses the crosses.
    QCPGraph *graph = selected.first();
    if (graph->lineStyle() != QCPGraph::lsNone) {
        graph->setLineStyle(QCPGraph::lsNone);
        graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCross, 6));
    } else {
        graph->setLineStyle(QCPGraph::lsLine);
        graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssNone, 6));
    }
    plot->replot();
}

void Plot_interaction::save_to_file()
{
    // The points as they are now: the live plot goes on appending while the dialog is open.
    const Graph_snapshot graphs = snapshot_of(plot->selectedGraphs());
    if (graphs.isEmpty())
        return;
    // Checked before the dialog opens, so the operator is not asked for a name for an export that
    // is then refused.
    if (!Graph_text_file::same_lengths(graphs)) {
        QMessageBox::critical(window, tr_window("Error"),
            tr_window("Graphs must be of the same length"), QMessageBox::Ok);
        return;
    }
    const QString path = QFileDialog::getSaveFileName(window, tr_window("Save Graph"),
        Save_folder::start_path(Graph_text_file::proposed_name(graphs.first().name())),
        tr_window("Text File (*.txt);; All (*.*)"));
    if (path.isEmpty())
        return;
    Save_folder::remember(path);
    // The path and the points are captured by value, since the job runs on after this method has
    // returned.
    run_export(path, [path, graphs](Export_progress &progress) {
        return Graph_text_file::write(path, graphs, &progress);
    });
}

void Plot_interaction::save_with_keys()
{
    if (plot->selectedGraphs().isEmpty())
        save_image();
    else
        save_to_file();
}

void Plot_interaction::save_image()
{
    const Plot_image_file::Picture picture = Plot_image_file::picture_of(plot);
    const QString png_filter = tr_window("PNG Image (*.png)");
    QString chosen_filter;
    QString path = QFileDialog::getSaveFileName(window, tr_window("Save Image"),
        Save_folder::start_path(QStringLiteral("plot.png")),
        png_filter + QStringLiteral(";;") + tr_window("PDF File (*.pdf)"), &chosen_filter);
    if (path.isEmpty())
        return;
    Save_folder::remember(path);
    // A name without a known extension gets the one of the filter picked in the dialog: "plot"
    // with the PNG filter becomes "plot.png". This comes before run_export(), because write() goes
    // by the extension.
    if (Plot_image_file::type_of(path) == Plot_image_file::Type::unknown)
        path += chosen_filter == png_filter ? QStringLiteral(".png") : QStringLiteral(".pdf");
    run_export(path, [path, picture](Export_progress &progress) {
        return Plot_image_file::write(picture, path, &progress);
    });
}

void Plot_interaction::save_data()
{
    // Taken before the dialog, as in save_to_file(), but graphs of different lengths are accepted
    // here.
    const Graph_snapshot graphs = snapshot_of(graphs_for_data());
    if (graphs.isEmpty())
        return;
    const QString path = QFileDialog::getSaveFileName(window, tr_window("Save Data"),
        Save_folder::start_path(Graph_csv_file::proposed_name(graphs.first().name())),
        tr_window("CSV File (*.csv);; All (*.*)"));
    if (path.isEmpty())
        return;
    Save_folder::remember(path);
    run_export(path, [path, graphs](Export_progress &progress) {
        return Graph_csv_file::write(path, graphs, &progress);
    });
}

void Plot_interaction::run_export(const QString &path, Export_job::Work work)
{
    // The job and the dialog have separate owners, this object and the window, and both are
    // released in the finished handler below.
    auto *job = new Export_job(std::move(work), this);
    // Not modal: the plot and the units go on while the file is written.
    QPointer<QProgressDialog> dialog = new QProgressDialog(window);
    // The path is the operator's own text, shown as it is.
    auto *label = new QLabel(tr_window("Saving %1...").arg(QDir::toNativeSeparators(path)));
    label->setTextFormat(Qt::PlainText);
    dialog->setLabel(label);
    dialog->setCancelButtonText(tr_window("Cancel"));
    // Progress is shown in thousandths: a fraction of 0.25 becomes 250.
    dialog->setRange(0, 1000);
    dialog->setWindowTitle(tr_window("KORVEX Viewer"));
    // With the automatic close and reset on, the dialog would vanish on reaching 1000, though the
    // job may not have finished; it stays until the finished signal.
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setMinimumDuration(500);
    dialog->setValue(0);
    // The timer polls the job from the GUI thread, so the working thread never touches a widget.
    // As a child of the dialog it ends with it.
    auto *ticker = new QTimer(dialog);
    connect(ticker, &QTimer::timeout, dialog,
        [job, dialog] { dialog->setValue(int(job->fraction() * 1000)); });
    ticker->start(100);
    // Cancelling only asks the job to stop; the cleanup still waits for finished.
    connect(dialog, &QProgressDialog::canceled, job, &Export_job::cancel);
    connect(
        job, &Export_job::finished, this, [this, job, dialog, path](const Write_result &result) {
            // The guarded pointer is null if the window has already destroyed the dialog.
            if (dialog) {
                dialog->hide();
                dialog->deleteLater();
            }
            // The job is the sender of the signal being handled, so it must not be deleted on the
            // spot.
            job->deleteLater();
            // A cancelled export brings up no message, yet export_finished(false) is still
            // emitted. After a failure that signal comes only once the operator has closed the
            // box.
            if (!result.ok && !result.cancelled)
                report_write_error(path, result.error);
            emit export_finished(result.ok);
        });
    // Started last, so that even a very short job finds its finished signal connected.
    job->start();
}

QList<QCPGraph *> Plot_interaction::graphs_for_data() const
{
    QList<QCPGraph *> graphs = plot->selectedGraphs();
    if (!graphs.isEmpty())
        return graphs;
    for (int i = 0; i < plot->graphCount(); ++i) {
        if (plot->graph(i)->visible())
            graphs.append(plot->graph(i));
    }
    return graphs;
}

void Plot_interaction::report_write_error(const QString &path, const QString &error)
{
    // Both texts go into one arg() call, which replaces them in a single pass; chained calls would
    // put the error into a path that itself contains "%2".
    QMessageBox::critical(window, tr_window("Error"),
        tr_window("The file %1 could not be written: %2")
            .arg(QDir::toNativeSeparators(path), error),
        QMessageBox::Ok);
}

void Plot_interaction::auto_scale_xAxis()
{
    // The time-axis limit then cuts the fitted range at the time origin.
    plot->xAxis->rescale(false);
    plot->replot();
}

// Hidden traces count in the fit, as rescale(false) does not restrict it to visible ones. Both
// range changes pass through onYRangeChanged(), so the range read back is the accepted one, and
// the margin is added to that: 2 to 5 becomes 1 to 6.
void Plot_interaction::auto_scale_yAxis()
{
    plot->yAxis->rescale(false);
    const QCPRange fitted = plot->yAxis->range();
    plot->yAxis->setRange(fitted.lower - 1.0, fitted.upper + 1.0);
    plot->replot();
}

void Plot_interaction::auto_scale_yAxis2()
{
    plot->yAxis2->rescale(false);
    const QCPRange fitted = plot->yAxis2->range();
    // This axis has no range handler in this class, so the widened range is not limited here: 20
    // to 35 becomes 19 to 36.
    plot->yAxis2->setRange(fitted.lower - 1.0, fitted.upper + 1.0);
    plot->replot();
}
