// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/measure_tools.h"

#include "plot/measure_panel.h"
#include "plot/range_statistics.h"
#include "plot/spectrum_window.h"
#include "plot/summary_graph.h"
#include "plot/time_cursors.h"
#include "settings/viewer_settings.h"

#include <qcustomplot.h>

#include <QAction>
#include <QCoreApplication>
#include <QLayout>
#include <QMessageBox>
#include <QSplitter>

#include <algorithm>

namespace {
QString tr_window(const char *text)
{
    return QCoreApplication::translate("MainWindow", text);
}
} // namespace

Measure_tools::Measure_tools(QCustomPlot *plot, QWidget *window)
    : QObject(window), cursors_(new Time_cursors(plot)), plot(plot), window(window)
{
    QWidget *holder = plot->parentWidget();
    splitter_ = new QSplitter(Qt::Horizontal, holder);
    splitter_->setObjectName(QStringLiteral("plot_splitter"));
    if (holder && holder->layout())
        delete holder->layout()->replaceWidget(plot, splitter_);
    splitter_->addWidget(plot);
    panel_ = new Measure_panel(plot, cursors_, splitter_);
    splitter_->addWidget(panel_);
    splitter_->setStretchFactor(0, 3);
    splitter_->setStretchFactor(1, 1);
    splitter_->setCollapsible(0, false);
    panel_->hide();

    show_cursors = new QAction(tr_window("Time Cursors"), this);
    show_cursors->setCheckable(true);
    show_cursors->setShortcut(QKeySequence(QStringLiteral("Ctrl+K")));
    show_cursors->setShortcutContext(Qt::WindowShortcut);
    window->addAction(show_cursors);
    connect(show_cursors, &QAction::toggled, cursors_, &Time_cursors::set_shown);
    connect(cursors_, &Time_cursors::shown_changed, show_cursors, &QAction::setChecked);
    connect(cursors_, &Time_cursors::shown_changed, this, &Measure_tools::update_panel);

    show_statistics = new QAction(tr_window("Range Statistics"), this);
    show_statistics->setCheckable(true);
    connect(show_statistics, &QAction::toggled, this, &Measure_tools::update_panel);

    spectrum = new QAction(tr_window("Spectrum..."), this);
    connect(spectrum, &QAction::triggered, this, &Measure_tools::open_spectrum);
}

void Measure_tools::open_spectrum()
{
    QList<QCPGraph *> candidates = plot->selectedGraphs();
    candidates += measured_traces(plot);
    if (candidates.isEmpty()) {
        QMessageBox::information(window, tr_window("Spectrum"),
            tr_window("There is no trace to take a spectrum of."), QMessageBox::Ok);
        return;
    }
    QCPGraph *graph = candidates.first();
    double from = plot->xAxis->range().lower;
    double to = plot->xAxis->range().upper;
    QString range_text = tr_window("the visible time range");
    if (cursors_->shown()) {
        from = qMin(cursors_->position(Time_cursors::a), cursors_->position(Time_cursors::b));
        to = qMax(cursors_->position(Time_cursors::a), cursors_->position(Time_cursors::b));
        range_text = tr_window("between the cursors");
    }
    const QSharedPointer<QCPGraphDataContainer> data = graph->data();
    const auto first = data->findBegin(from, false);
    const auto last = data->findEnd(to, false);
    const int count = int(last - first);
    if (count < 2 || !((last - 1)->key > first->key)) {
        QMessageBox::information(window, tr_window("Spectrum"),
            tr_window("The range holds too few samples of %1 for a spectrum.").arg(graph->name()),
            QMessageBox::Ok);
        return;
    }
    // The readings and their times are copied here, where the trace may be appended to and
    // dropped from; the rate and the transform are worked out on a worker thread.
    Spectrum_readings readings;
    readings.in_range = count;
    const int taken = qMin(count, Spectrum::most_samples);
    readings.values.resize(taken);
    readings.keys.resize(taken);
    for (int i = 0; i < taken; ++i) {
        readings.values[i] = (first + i)->value;
        readings.keys[i] = (first + i)->key;
    }
    if (auto *summary = qobject_cast<Summary_graph *>(graph))
        readings.unit_hz = summary->sampling_hz();
    auto *spectrum_window
        = new Spectrum_window(graph->name(), range_text, std::move(readings), window);
    spectrum_window->show();
}

void Measure_tools::update_panel()
{
    panel_->setVisible(cursors_->shown() || show_statistics->isChecked());
    panel_->refresh();
}

void Measure_tools::keep_state(Kept_view &view) const
{
    view.plot_splitter = splitter_->saveState();
    view.time_cursors = cursors_->shown();
    view.cursor_a = cursors_->position(Time_cursors::a);
    view.cursor_b = cursors_->position(Time_cursors::b);
    view.range_statistics = show_statistics->isChecked();
}

void Measure_tools::restore_state(const Kept_view &view)
{
    if (!view.plot_splitter.isEmpty())
        splitter_->restoreState(view.plot_splitter);
    show_statistics->setChecked(view.range_statistics);
    show_cursors->setChecked(view.time_cursors);
    // Where they were, also out of the view: showing them again brings them into it.
    if (view.cursor_a != 0.0 || view.cursor_b != 0.0) {
        cursors_->set_position(Time_cursors::a, view.cursor_a);
        cursors_->set_position(Time_cursors::b, view.cursor_b);
    }
    update_panel();
}
