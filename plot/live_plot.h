#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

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
    double time_offset = 0.0;
    bool offset_pending = false;
    bool drop_reported = false;
};

// The live plot: its configuration, the traces of every row, the time base that puts the samples
// of several units on one wall-clock axis, and the redraw, coalesced to display rate.
class Live_plot : public QObject
{
    Q_OBJECT

public:
    // points_per_graph: the most points a trace keeps before its oldest go.
    Live_plot(
        QCustomPlot *plot, QStatusBar *status_bar, int points_per_graph, QObject *parent = nullptr);

    void setup_plot();
    Unit_graphs add_unit_graphs();
    void remove_unit_graphs(const Unit_graphs &graphs);
    // others_acquiring: some other row's unit acquires, so the time origin stays.
    void start_unit_trace(
        Unit_graphs &graphs, const QString &name, quint32 acq_type, bool others_acquiring);
    void setup_temperature_graphs(Unit_graphs &graphs, const QString &name, quint32 acq_type);
    // Appends the samples of a batch, the channels it carries. running_key gives the newest key
    // of the last row, in table order, whose unit acquires (0 when its trace is empty), or
    // nothing when the row must not be aligned to others; it is asked only when the row's offset
    // is pending.
    void append_batch(Unit_graphs &graphs, const Sample_batch &batch,
        const std::function<std::optional<double>()> &running_key);
    // The key of the newest point of a row's current trace, 0 when it has none.
    static double newest_key(const Unit_graphs &graphs);

    double start_time() const { return start_time_; }
    int points_per_graph() const { return points_per_graph_; }
    // Redraws at the next display tick; many requests in between draw once.
    void request_replot();

    static constexpr int replot_interval_ms = 30;

private:
    void follow_time_axis(double newest_key);
    void keep_bound(Unit_graphs &graphs, Summary_graph *graph);

    QCustomPlot *plot;
    QStatusBar *status_bar;
    const int points_per_graph_;
    double start_time_ = 0.0;
    QTimer replot_timer;
};
