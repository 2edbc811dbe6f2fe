// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/measure_tools.h"

#include "plot/measure_panel.h"
#include "plot/time_cursors.h"
#include "settings/viewer_settings.h"

#include <qcustomplot.h>

#include <QAction>
#include <QCoreApplication>
#include <QLayout>
#include <QSplitter>

namespace {
QString tr_window(const char *text)
{
    return QCoreApplication::translate("MainWindow", text);
}
} // namespace

Measure_tools::Measure_tools(QCustomPlot *plot, QWidget *window)
    : QObject(window), cursors_(new Time_cursors(plot))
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
    show_cursors->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    show_cursors->setShortcutContext(Qt::WindowShortcut);
    window->addAction(show_cursors);
    connect(show_cursors, &QAction::toggled, cursors_, &Time_cursors::set_shown);
    connect(cursors_, &Time_cursors::shown_changed, show_cursors, &QAction::setChecked);
    connect(cursors_, &Time_cursors::shown_changed, this, &Measure_tools::update_panel);

    show_statistics = new QAction(tr_window("Range Statistics"), this);
    show_statistics->setCheckable(true);
    connect(show_statistics, &QAction::toggled, this, &Measure_tools::update_panel);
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
