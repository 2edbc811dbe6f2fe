// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "plot/recording_loader.h"
#include "plot/recording_traces.h"

#include <QObject>
#include <QPointer>

class QCustomPlot;
class QProgressDialog;
class QStatusBar;
class QWidget;

// "Open Recording...": asks for recording files, reads them off the GUI thread behind a
// progress dialog that can cancel, and puts their traces into the plot.
class Recording_opener : public QObject
{
    Q_OBJECT

public:
    Recording_opener(
        QCustomPlot *plot, QStatusBar *status_bar, int points_per_graph, QWidget *window);

    // Reads paths as if the operator had chosen them.
    void open_files(const QStringList &paths);
    bool loading() const { return loader.running() || !adding.isEmpty(); }
    const Recording_traces &traces() const { return opened; }
    // The folder the file dialog starts in.
    static QString recordings_folder();

public slots:
    void open();
    void close_all();

signals:
    // A load ended: its traces are in the plot, its problems reported.
    void load_finished();
    // Whether any opened trace is in the plot.
    void traces_present(bool present);

private:
    void loaded(const QVector<Opened_recording> &result, bool cancelled);
    void add_next_trace();
    void report(const QVector<Opened_recording> &result);

    QCustomPlot *plot;
    QStatusBar *status_bar;
    const int points_per_graph;
    QWidget *window;
    Recording_loader loader;
    Recording_traces opened;
    QPointer<QProgressDialog> progress_dialog;
    // A load's outcome while its traces go into the plot, one per pass of the event loop: a
    // trace of many millions of points takes some tens of milliseconds to summarise.
    QVector<Opened_recording> adding;
    int adding_recording = 0;
    int adding_trace = 0;
    int recording_number = 0;
    bool had_traces = false;
};
