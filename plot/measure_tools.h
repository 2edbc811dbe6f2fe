// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>

class QAction;
struct Kept_view;
class QCustomPlot;
class QSplitter;
class Measure_panel;
class Time_cursors;

// What measures on the plot: the two time cursors and the readout panel beside the plot, and
// the actions that show them. The plot is put into a splitter with the panel where it stood.
class Measure_tools : public QObject
{
    Q_OBJECT

public:
    // Actions with keys work anywhere in window.
    Measure_tools(QCustomPlot *plot, QWidget *window);

    Time_cursors *cursors() const { return cursors_; }
    Measure_panel *panel() const { return panel_; }
    QSplitter *splitter() const { return splitter_; }
    QAction *cursors_action() const { return show_cursors; }
    QAction *statistics_action() const { return show_statistics; }
    // What is shown and where, for the view kept across starts.
    void keep_state(Kept_view &view) const;
    void restore_state(const Kept_view &view);
    // For the plot's menu.
    QList<QAction *> actions() const { return {show_cursors, show_statistics, spectrum}; }
    QAction *spectrum_action() const { return spectrum; }
    // The spectrum of the first selected trace, or else of the first measured one, between the
    // cursors (over the view when they are off), in a window of its own.
    void open_spectrum();

private:
    void update_panel();

    Time_cursors *cursors_;
    Measure_panel *panel_;
    QSplitter *splitter_;
    QAction *show_cursors;
    QAction *show_statistics;
    QAction *spectrum;
    QCustomPlot *plot;
    QWidget *window;
};
