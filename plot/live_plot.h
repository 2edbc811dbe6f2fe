// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include "plot/plot_memory_budget.h"

#include <functional>
#include <optional>

class QCPGraph;
class QCPItemText;
class QCustomPlot;
class QStatusBar;
class Summary_graph;
struct Sample_batch;

// The four traces of one table row and the bookkeeping that puts its samples on the time axis.
struct Unit_graphs
{
    Summary_graph *current = nullptr;
    Summary_graph *ext_temp = nullptr;
    Summary_graph *head_temp = nullptr;
    Summary_graph *adc_temp = nullptr;
    // The time base of the acquisition drawn (seconds since the epoch of counter 0), once a
    // batch has come.
    std::optional<double> time_base;
    // Units started together are drawn on this base rather than their own.
    std::optional<double> shared_base;
    // Taken over at a connection while the traces still hold an acquisition: the first batch
    // tells whether it is the same one, continued, or another, which replaces it.
    bool continuation_pending = false;
    bool drop_reported = false;
    // The counter of the newest sample drawn: the next one that does not follow it is drawn
    // after a break in the line.
    std::optional<quint64> last_counter;
};

// The live plot: its configuration, the traces of every row, the time base that puts the samples
// of several units on one wall-clock axis, and the redraw, coalesced and paced by the time axis.
class Live_plot : public QObject
{
    Q_OBJECT

public:
    // memory_budget_bytes: the memory the points of all traces may take before the oldest go.
    Live_plot(QCustomPlot *plot, QStatusBar *status_bar, qint64 memory_budget_bytes,
        QObject *parent = nullptr);

    void setup_plot();
    Unit_graphs add_unit_graphs();
    void remove_unit_graphs(const Unit_graphs &graphs);
    // others_acquiring: some other row's unit acquires, so the time origin stays.
    void start_unit_trace(
        Unit_graphs &graphs, const QString &name, quint32 acq_type, bool others_acquiring);
    // A lost link's unit acquires again: the traces keep their points, and the new samples go
    // on at their own wall-clock times.
    void resume_unit_trace(Unit_graphs &graphs, const QString &name, quint32 acq_type);
    // An acquisition found running at connection: a trace still drawn may be its own, which
    // then goes on.
    void take_over_unit_trace(
        Unit_graphs &graphs, const QString &name, quint32 acq_type, bool others_acquiring);
    void setup_temperature_graphs(Unit_graphs &graphs, const QString &name, quint32 acq_type);
    // Appends the samples of a batch, the channels it carries, each at the wall-clock time the
    // unit took it.
    void append_batch(Unit_graphs &graphs, const Sample_batch &batch);
    // The window fell behind a unit and samples never reached its traces.
    void report_fallen_behind(const QString &unit_name, qint64 samples);
    // The key of the newest point of a row's current trace, 0 when it has none.
    static double newest_key(const Unit_graphs &graphs);

    double start_time() const { return start_time_; }
    const Plot_memory_budget &memory_budget() const { return budget; }
    // Redraws soon; many requests in between draw once. Soon is when the time axis has moved
    // by a pixel column's worth of time, within the bounds below: samples come in at the
    // speed of the wall clock, so a redraw sooner shows nearly the same picture.
    void request_replot();
    // The wait for the next redraw now, in ms.
    int replot_delay_ms() const;
    // The current axis widens by itself so that the newest readings of every trace stay in view.
    void set_follow_current(bool on);
    bool follows_current() const { return follow_current; }
    // What the plot says about readings that lie outside the current axis; empty when none do.
    QString out_of_view_text() const;

    static constexpr int replot_interval_ms = 30;
    static constexpr int longest_replot_interval_ms = 100;

private:
    static bool continues(const Unit_graphs &graphs, double time_base);
    void restart_if_clock_went_back(Unit_graphs &graphs, double first_key);
    // A trace's first samples never lie before the time origin.
    void start_origin_by(const Unit_graphs &graphs, double first_key);
    // Breaks the lines wherever samples are missing before or within the batch.
    static void break_at_gaps(Unit_graphs &graphs, const Sample_batch &batch, const double *keys);
    void follow_time_axis(double newest_key);
    void note_newest_readings(const Summary_graph *graph, const double *values, int count);
    void show_readings_out_of_view();
    void show_legend_if_filled();
    void keep_bound(Unit_graphs &graphs, Summary_graph *graph);

    QCustomPlot *plot;
    QStatusBar *status_bar;
    Plot_memory_budget budget;
    double start_time_ = 0.0;
    QTimer replot_timer;
    bool follow_current = false;
    bool widening = false;
    // The span of the newest batch of each current trace.
    QHash<const QCPGraph *, QPair<double, double>> newest_readings;
    QPointer<QCPItemText> out_of_view_label;
};
