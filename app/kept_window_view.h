// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class Live_plot;
class Measure_tools;
class Plot_interaction;
class QCustomPlot;
class QSplitter;
class QWidget;
class Trace_look;

// The view as the operator left it: kept when the window closes, restored when it opens. The
// window's place and size, the table's share, the legend's corner, whether the current axis
// follows, the traces clicked off and the measuring tools.
struct Kept_window_view
{
    QWidget *window;
    QSplitter *table_splitter;
    QCustomPlot *plot;
    Live_plot *live_plot;
    Plot_interaction *interaction;
    Trace_look *trace_look;
    Measure_tools *measure;

    void keep() const;
    void restore() const;
};
