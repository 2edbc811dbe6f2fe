// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "plot/summary_graph.h"
#include "record/recording_reader.h"

#include <qcustomplot.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <limits>

// One trace of a recording, its points ready for the plot.
struct Recording_trace
{
    QString name;
    bool temperature = false; // drawn on the right axis
    Qt::PenStyle style = Qt::SolidLine;
    QVector<QCPGraphData> points;
    // The smallest and largest value and the last key of each Summary_graph::block_size
    // points, made while the points were; empty when they were sorted afterwards.
    QVector<Summary_graph::Block> summary;
    // The smallest and largest value, NaN when there is none.
    QCPRange values {
        std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};
};

// What opening one file gave: its traces, or why there are none.
struct Opened_recording
{
    QString path;
    QString error; // empty when traces were read
    QStringList notes; // what was left out
    QVector<Recording_trace> traces;
};

// The traces of the recordings opened into the plot. They sit beside the rows' traces, take no
// part in the rows' bookkeeping, and are drawn, selected and exported like them.
class Recording_traces
{
public:
    explicit Recording_traces(QCustomPlot *plot);

    // The traces of a recording: keys in ascending order, at most points_per_graph each (the
    // newest). Runs on any thread.
    static Opened_recording traces_of(Recording recording, int points_per_graph);
    // The same from a reader, block by block: the samples go straight into the traces' points,
    // the traces together keep at most points_budget points, and samples older than those
    // kept are not read at all. cancelled is set when the reader was cancelled.
    static Opened_recording read_traces(
        Recording_reader &reader, int points_per_graph, qint64 points_budget, bool *cancelled);
    // The name of a recording's current trace: its unit and its start time (or, when the file
    // names none, the time of its first sample).
    static QString trace_name(
        const Recording &recording, double first_time = std::numeric_limits<double>::quiet_NaN());

    // Adds one trace of a recording, in the colour of the recording's number; a replot and
    // show_added then draw it.
    void add(const Recording_trace &trace, int recording_number);
    int next_recording_number() { return recording_count++; }
    // Moves the view onto the traces added since the last call.
    void show_added();
    void remove_all();
    bool isEmpty() const { return graphs.isEmpty(); }
    const QList<Summary_graph *> &all() const { return graphs; }
    // The key of the earliest point of any opened trace; only meaningful when not empty.
    double earliest_key() const;

private:
    void show_range(double first_key, double last_key);
    static void fit_value_axis(QCPAxis *axis, QCPRange values, double least_span);

    QCustomPlot *plot;
    QList<Summary_graph *> graphs;
    int recording_count = 0;
    // What the traces added since the last show_added span; empty ranges are NaN.
    QCPRange added_keys;
    QCPRange added_current;
    QCPRange added_temperature;
};
