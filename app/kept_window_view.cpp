// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/kept_window_view.h"

#include "plot/live_plot.h"
#include "plot/measure_tools.h"
#include "plot/plot_interaction.h"
#include "plot/trace_look.h"
#include "settings/viewer_settings.h"

#include <QSplitter>
#include <QWidget>
#include <qcustomplot.h>

void Kept_window_view::keep() const
{
    Kept_view view;
    view.window_geometry = window->saveGeometry();
    view.table_splitter = table_splitter->saveState();
    view.legend_alignment = int(plot->axisRect()->insetLayout()->insetAlignment(0));
    view.current_axis_follows = live_plot->follows_current();
    view.hidden_traces = trace_look->hidden_traces();
    measure->keep_state(view);
    Viewer_settings().set_kept_view(view);
}

void Kept_window_view::restore() const
{
    const Kept_view view = Viewer_settings().kept_view();
    if (!view.window_geometry.isEmpty())
        window->restoreGeometry(view.window_geometry);
    if (!view.table_splitter.isEmpty())
        table_splitter->restoreState(view.table_splitter);
    if (view.legend_alignment != 0)
        plot->axisRect()->insetLayout()->setInsetAlignment(0, Qt::Alignment(view.legend_alignment));
    interaction->set_follow_current(view.current_axis_follows);
    trace_look->set_hidden_traces(view.hidden_traces);
    measure->restore_state(view);
}
