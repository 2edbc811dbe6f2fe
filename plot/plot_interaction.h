// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "files/export_job.h"

#include <qcustomplot.h>

#include <QList>
#include <QObject>
#include <QPoint>

#include <functional>

class QAction;
class QMenu;
class QWidget;

// What the mouse and the context menu do on the live plot: axis limits, drag and zoom per
// selected axis, selection, legend placement, points or line, autoscale and export. It connects
// itself to the plot's signals.
class Plot_interaction : public QObject
{
    Q_OBJECT

public:
    // start_time gives the plot's time origin (seconds since the epoch) when it is needed;
    // menus and boxes open over window.
    Plot_interaction(QCustomPlot *plot, std::function<double()> start_time, QWidget *window);
    ~Plot_interaction() override;

    // Actions the plot's menu lists after its own (they stay owned by whoever made them).
    void add_view_actions(const QList<QAction *> &actions) { view_actions += actions; }
    // Adds to the legend's menu what concerns the entry at a point of the plot.
    void set_legend_entry_actions(std::function<void(QMenu *menu, QPoint pos)> add)
    {
        legend_entry_actions = std::move(add);
    }

public slots:
    void onXRangeChanged(const QCPRange &range);
    void onYRangeChanged(const QCPRange &range);
    void selectionChanged();
    void mousePress();
    void mouseWheel();
    void contextMenuRequest(QPoint pos);
    void moveLegend();
    void interpolate();
    void save_to_file();
    void save_image();
    void save_data();
    void auto_scale_xAxis();
    void auto_scale_yAxis();
    void auto_scale_yAxis2();
    // The current axis widens by itself to keep the newest readings in view.
    void set_follow_current(bool on);

signals:
    void follow_current_changed(bool on);

signals:
    // An export that was started has ended: written, failed (and said so) or cancelled.
    void export_finished(bool written);

private:
    void save_with_keys();
    void add_legend_actions(QMenu *menu);
    void add_graph_and_axis_actions(QMenu *menu);
    // The graphs "Save Data..." writes: the selected ones, or else every visible one.
    QList<QCPGraph *> graphs_for_data() const;
    void report_write_error(const QString &path, const QString &error);
    // Runs work on a thread of its own with a progress dialog that can cancel it.
    void run_export(const QString &path, Export_job::Work work);

    QCustomPlot *plot;
    std::function<double()> start_time;
    QWidget *window;
    // The last range the current axis accepted; empty until the first.
    QCPRange last_y_range {0.0, 0.0};
    bool follow_current = false;
    QList<QAction *> view_actions;
    std::function<void(QMenu *, QPoint)> legend_entry_actions;
};
