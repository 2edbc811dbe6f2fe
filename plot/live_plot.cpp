#include "live_plot.h"

#include "dcct_data.h"
#include "sample_batch.h"
#include "summary_graph.h"

#include <qcustomplot.h>

#include <QDateTime>
#include <QStatusBar>

namespace {
// The traces of the n-th row get the same pen in every run: a generator of 0..32767 that
// starts from the same state in every process.
int next_pen_draw()
{
    static quint32 state = 1;
    state = state * 1103515245u + 12345u;
    return int((state / 65536u) % 32768u);
}

QPen next_row_pen()
{
    QPen pen;
    const int blue = next_pen_draw() % 255;
    const int green = next_pen_draw() % 255;
    const int red = next_pen_draw() % 255;
    pen.setColor(QColor(red, green, blue, 255));
    pen.setWidthF(1.0 + 2.0 * next_pen_draw() / 32767.0);
    return pen;
}

Summary_graph *add_graph(QCustomPlot *plot, QCPAxis *value_axis, const QPen &pen)
{
    auto *graph = new Summary_graph(plot->xAxis, value_axis);
    graph->setPen(pen);
    graph->setVisible(false);
    graph->removeFromLegend();
    return graph;
}

void show_in_legend(QCPGraph *graph, const QString &name)
{
    graph->setName(name);
    graph->setVisible(true);
    graph->addToLegend();
}

void hide_from_legend(QCPGraph *graph)
{
    graph->setVisible(false);
    graph->removeFromLegend();
}
} // namespace

Live_plot::Live_plot(
    QCustomPlot *plot, QStatusBar *status_bar, int points_per_graph, QObject *parent)
    : QObject(parent), plot(plot), status_bar(status_bar),
      points_per_graph_(qMax(points_per_graph, 2 * Summary_graph::block_size))
{
    replot_timer.setSingleShot(true);
    replot_timer.setInterval(replot_interval_ms);
    connect(&replot_timer, &QTimer::timeout, plot, [plot] { plot->replot(); });
}

void Live_plot::setup_plot()
{
    plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom | QCP::iMultiSelect
        | QCP::iSelectPlottables | QCP::iSelectAxes | QCP::iSelectLegend);
    plot->setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    QSharedPointer<QCPAxisTickerDateTime> ticker(new QCPAxisTickerDateTime);
    ticker->setDateTimeFormat(QStringLiteral("hh:mm:ss"));
    plot->xAxis->setTicker(ticker);
    plot->yAxis2->setVisible(true);
    plot->xAxis->setRange(0, 60);
    plot->yAxis->setRange(-350, 350);
    plot->yAxis2->setRange(0, 85);
    plot->xAxis->setLabel(QStringLiteral("Time [hh:mm:ss]"));
    plot->yAxis->setLabel(QStringLiteral("Current [A]"));
    plot->yAxis2->setLabel(QStringLiteral("Temperature °C"));
    plot->legend->setVisible(true);
    QFont legend_font = plot->window()->font();
    legend_font.setPointSize(10);
    plot->legend->setFont(legend_font);
    plot->legend->setSelectedFont(legend_font);
    plot->legend->setSelectableParts(QCPLegend::spItems);
    plot->setContextMenuPolicy(Qt::CustomContextMenu);
}

Unit_graphs Live_plot::add_unit_graphs()
{
    QPen pen = next_row_pen();
    Unit_graphs graphs;
    graphs.current = add_graph(plot, plot->yAxis, pen);
    pen.setStyle(Qt::DashLine);
    graphs.ext_temp = add_graph(plot, plot->yAxis2, pen);
    pen.setStyle(Qt::DashDotLine);
    graphs.head_temp = add_graph(plot, plot->yAxis2, pen);
    pen.setStyle(Qt::DashDotDotLine);
    graphs.adc_temp = add_graph(plot, plot->yAxis2, pen);
    plot->replot();
    return graphs;
}

void Live_plot::remove_unit_graphs(const Unit_graphs &graphs)
{
    for (QCPGraph *graph : {graphs.current, graphs.ext_temp, graphs.head_temp, graphs.adc_temp})
        plot->removeGraph(graph);
    plot->replot();
}

void Live_plot::start_unit_trace(
    Unit_graphs &graphs, const QString &name, quint32 acq_type, bool others_acquiring)
{
    for (Summary_graph *graph :
        {graphs.current, graphs.ext_temp, graphs.head_temp, graphs.adc_temp})
        graph->clear_points();
    plot->replot();
    show_in_legend(graphs.current, name);
    if (!others_acquiring) {
        start_time_ = double(QDateTime::currentDateTime().toSecsSinceEpoch());
        plot->xAxis->setRange(start_time_, start_time_ + 60);
    }
    graphs.offset_pending = true;
    graphs.drop_reported = false;
    setup_temperature_graphs(graphs, name, acq_type);
}

void Live_plot::setup_temperature_graphs(Unit_graphs &graphs, const QString &name, quint32 acq_type)
{
    if (acq_type > 7)
        return;
    struct Channel_graph
    {
        quint32 bit;
        QCPGraph *graph;
        const char *suffix;
    };
    const Channel_graph head {Channel::head, graphs.head_temp, " Head.T"};
    const Channel_graph ext {Channel::ext, graphs.ext_temp, " Ext.T"};
    const Channel_graph adc {Channel::adc, graphs.adc_temp, " ADC T"};
    // The legend order is head, external, ADC, but ADC before external for the pair of both.
    const QList<Channel_graph> order = acq_type == (Channel::adc | Channel::ext)
        ? QList<Channel_graph> {head, adc, ext}
        : QList<Channel_graph> {head, ext, adc};
    for (const Channel_graph &channel : order) {
        if (acq_type & channel.bit)
            show_in_legend(channel.graph, name + QLatin1String(channel.suffix));
        else
            hide_from_legend(channel.graph);
    }
    plot->replot();
}

double Live_plot::newest_key(const Unit_graphs &graphs)
{
    const QSharedPointer<QCPGraphDataContainer> data = graphs.current->data();
    return data->isEmpty() ? 0.0 : (data->constEnd() - 1)->key;
}

void Live_plot::append_batch(Unit_graphs &graphs, const Sample_batch &batch,
    const std::function<std::optional<double>()> &running_key)
{
    const QVector<double> &time = batch.seconds;
    const int n = time.size();
    if (n <= 0)
        return;

    if (graphs.offset_pending) {
        graphs.time_offset = time.first();
        if (const std::optional<double> key = running_key())
            graphs.time_offset = start_time_ - *key;
        graphs.offset_pending = false;
    }
    const double shift = start_time_ - graphs.time_offset;

    auto append_channel = [&](Summary_graph *graph, const QVector<double> &values) {
        // A channel the unit did not stream has no values; the trace gets none either.
        const int count = qMin(n, values.size());
        if (count == 0)
            return;
        QVector<QCPGraphData> points(count);
        for (int i = 0; i < count; ++i)
            points[i] = QCPGraphData(time[i] + shift, values[i]);
        graph->append(points);
        keep_bound(graphs, graph);
    };
    append_channel(graphs.current, batch.current);
    const quint32 channels = batch.channels();
    if (channels & Channel::head)
        append_channel(graphs.head_temp, batch.head_temp);
    if (channels & Channel::ext)
        append_channel(graphs.ext_temp, batch.ext_temp);
    if (channels & Channel::adc)
        append_channel(graphs.adc_temp, batch.adc_temp);
    follow_time_axis(time.last() + shift);
    request_replot();
}

void Live_plot::follow_time_axis(double newest_key)
{
    // The newest sample sits 10 s left of the right edge; the view keeps its width and never
    // moves left by itself.
    const QCPRange range = plot->xAxis->range();
    if (newest_key + 10 > range.upper)
        plot->xAxis->setRange(newest_key + 10 - range.size(), newest_key + 10);
}

void Live_plot::keep_bound(Unit_graphs &graphs, Summary_graph *graph)
{
    const int excess = graph->data()->size() - points_per_graph_;
    if (excess <= 0)
        return;
    // Drop a little more than the excess, so that a full trace does not shift on every batch.
    const int slack = qMax(Summary_graph::block_size, points_per_graph_ / 64);
    graph->drop_oldest(excess + slack);
    if (!graphs.drop_reported) {
        graphs.drop_reported = true;
        status_bar->showMessage(
            tr("Each trace keeps its newest %1 points; older points are dropped from the plot")
                .arg(points_per_graph_),
            10000);
    }
}

void Live_plot::request_replot()
{
    if (!replot_timer.isActive())
        replot_timer.start();
}
