// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/live_plot.h"

#include "link/dcct_data.h"
#include "link/sample_batch.h"
#include "plot/summary_graph.h"

#include <qcustomplot.h>

#include <QDateTime>
#include <QStatusBar>

#include <algorithm>
#include <cmath>

namespace {
// The traces of the n-th row get the same pen in every run: a generator of 0..32767 that
// starts from the same state in every process.
int next_pen_draw()
{
    // Unsigned arithmetic wraps modulo 2^32, which the sequence relies on; a signed state would
    // overflow. From state 1 the first draw is 1103527590 / 65536 = 16838.
    static quint32 state = 1;
    state = state * 1103515245u + 12345u;
    return int((state / 65536u) % 32768u);
}

// Takes four draws in a fixed order, so the n-th call gives the same pen in every run. The first
// pen comes from 16838, 5758, 10113 and 17515: blue 8, green 148, red 168 and a width of about
// 2.07.
QPen next_row_pen()
{
    QPen pen;
    // Each colour is drawn in its own statement because the evaluation order of function arguments
    // is unspecified; drawing inside the QColor call could swap the colours. The remainder keeps
    // each one within 0 to 254.
    const int blue = next_pen_draw() % 255;
    const int green = next_pen_draw() % 255;
    const int red = next_pen_draw() % 255;
    pen.setColor(QColor(red, green, blue, 255));
    pen.setWidthF(1.0 + 2.0 * next_pen_draw() / 32767.0);
    return pen;
}

// The graph registers itself with the plot that owns the axes, and that plot then owns it, so the
// returned pointer must not be deleted by the caller.
Summary_graph *add_graph(
    QCustomPlot *plot, QCPAxis *value_axis, const QPen &pen, const Plot_memory_budget &budget)
{
    auto *graph = new Summary_graph(plot->xAxis, value_axis);
    graph->set_point_capacity(budget.trace_capacity());
    graph->setPen(pen);
    // Registration can put the graph into the legend by itself. A new row has no samples yet, so
    // its traces stay hidden and unlisted until show_in_legend is called for them.
    graph->setVisible(false);
    graph->removeFromLegend();
    return graph;
}

// Can be called again for a trace already listed: the name changes and no second entry appears,
// since the legend holds one item per plottable.
void show_in_legend(QCPGraph *graph, const QString &name)
{
    graph->setName(name);
    graph->setVisible(true);
    graph->addToLegend();
}

// The points stay in the graph; only the drawing and the legend entry go.
void hide_from_legend(QCPGraph *graph)
{
    graph->setVisible(false);
    graph->removeFromLegend();
}
} // namespace

Live_plot::Live_plot(
    QCustomPlot *plot, QStatusBar *status_bar, qint64 memory_budget_bytes, QObject *parent)
    : QObject(parent), plot(plot), status_bar(status_bar), budget(plot, memory_budget_bytes)
{
    replot_timer.setSingleShot(true);
    replot_timer.setInterval(replot_interval_ms);
    // The plot is the context object of the connection, so the lambda can no longer run once the
    // plot is destroyed.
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
    plot->yAxis->setRange(-350, 350);
    plot->yAxis2->setRange(0, 85);
    plot->xAxis->setLabel(tr("Time [hh:mm:ss]"));
    plot->yAxis->setLabel(tr("Current [A]"));
    plot->yAxis2->setLabel(tr("Temperature °C"));
    plot->legend->setVisible(true);
    QFont legend_font = plot->window()->font();
    legend_font.setPointSize(10);
    plot->legend->setFont(legend_font);
    plot->legend->setSelectedFont(legend_font);
    plot->legend->setSelectableParts(QCPLegend::spItems);
    plot->setContextMenuPolicy(Qt::CustomContextMenu);

    // Before the first trace the axis shows the time of day from now on, not the epoch, and
    // the legend box appears only with its first entry.
    const double now = double(QDateTime::currentDateTime().toSecsSinceEpoch());
    plot->xAxis->setRange(now, now + 60);
    show_legend_if_filled();
    connect(plot, &QCustomPlot::beforeReplot, this, &Live_plot::show_legend_if_filled);

    out_of_view_label = new QCPItemText(plot);
    out_of_view_label->setClipToAxisRect(true);
    out_of_view_label->position->setType(QCPItemPosition::ptAxisRectRatio);
    out_of_view_label->position->setCoords(0.01, 0.01);
    out_of_view_label->setPositionAlignment(Qt::AlignTop | Qt::AlignLeft);
    out_of_view_label->setColor(Qt::red);
    out_of_view_label->setSelectable(false);
    out_of_view_label->setVisible(false);
    connect(plot->yAxis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged), this,
        &Live_plot::show_readings_out_of_view);
}

void Live_plot::show_legend_if_filled()
{
    const bool filled = plot->legend->itemCount() > 0;
    if (plot->legend->visible() != filled)
        plot->legend->setVisible(filled);
}

// The check runs at once, so switching on widens the axis for readings already noted instead of
// waiting for the next batch.
void Live_plot::set_follow_current(bool on)
{
    follow_current = on;
    show_readings_out_of_view();
}

void Live_plot::note_newest_readings(const Summary_graph *graph, const double *values, int count)
{
    // minmax_element returns the end iterators for an empty span, which must not be dereferenced.
    // The previous span is kept in that case.
    if (count <= 0)
        return;
    const auto [lowest, highest] = std::minmax_element(values, values + count);
    // Replaces the span of the previous batch rather than merging with it: after a batch of -3, 5,
    // 2 the entry is (-3, 5), whatever came before.
    newest_readings.insert(graph, {*lowest, *highest});
}

QString Live_plot::out_of_view_text() const
{
    return out_of_view_label && out_of_view_label->visible() ? out_of_view_label->text()
                                                             : QString();
}

// Works in two passes over the visible current traces. The first finds their common span and
// widens the axis if following is on; the second lists each trace that still lies outside and
// updates the label.
void Live_plot::show_readings_out_of_view()
{
    if (!out_of_view_label)
        return;
    double lowest = 0.0;
    double highest = 0.0;
    bool any = false;
    for (auto it = newest_readings.constBegin(); it != newest_readings.constEnd(); ++it) {
        if (!it.key()->visible())
            continue;
        // The first visible trace sets both limits. Starting from 0 instead would pull zero into
        // the span even when all readings are far from it.
        lowest = any ? qMin(lowest, it.value().first) : it.value().first;
        highest = any ? qMax(highest, it.value().second) : it.value().second;
        any = true;
    }
    // setRange below emits rangeChanged, which calls this method again before it returns. The
    // widening flag makes that inner call skip this block, so it cannot recurse further.
    if (any && follow_current && !widening) {
        const QCPRange view = plot->yAxis->range();
        if (lowest < view.lower || highest > view.upper) {
            // The limits of the current axis still apply to the widened range; what lies
            // beyond them is reported below.
            widening = true;
            // Only ever grows the view, with a margin of 1 A beyond the reading. With a view of
            // -350 to 350 and readings from 10 to 360 the new range is -350 to 361.
            plot->yAxis->setRange(qMin(view.lower, lowest - 1.0), qMax(view.upper, highest + 1.0));
            widening = false;
        }
    }
    // The range is read again because the block above may have changed it, and the axis may have
    // accepted less than was asked for.
    const QCPRange view = plot->yAxis->range();
    QStringList outside;
    for (auto it = newest_readings.constBegin(); it != newest_readings.constEnd(); ++it) {
        if (!it.key()->visible())
            continue;
        const auto [low, high] = it.value();
        // One value is named per trace. A batch that leaves the view on both sides is reported by
        // its high reading; NaN marks a trace that is inside.
        const double furthest = high > view.upper ? high : low < view.lower ? low : qQNaN();
        if (!qIsNaN(furthest))
            outside.append(
                QStringLiteral("%1 %2 A").arg(it.key()->name(), QString::number(furthest, 'g', 6)));
    }
    const bool show = !outside.isEmpty();
    const QString text = show ? tr("Readings outside the current axis: %1 (Autoscale Current "
                                   "in the plot's menu)")
                                    .arg(outside.join(QStringLiteral(", ")))
                              : QString();
    // Redraws only when the label really changes, so a steady state of readings outside the view
    // asks for no extra replots.
    if (out_of_view_label->visible() != show || out_of_view_label->text() != text) {
        out_of_view_label->setText(text);
        out_of_view_label->setVisible(show);
        request_replot();
    }
}

// The four traces of a row share colour and width and differ in line style only, so that they can
// be recognised as belonging together. Current uses the left axis, the temperatures the right one.
Unit_graphs Live_plot::add_unit_graphs()
{
    QPen pen = next_row_pen();
    Unit_graphs graphs;
    graphs.current = add_graph(plot, plot->yAxis, pen, budget);
    pen.setStyle(Qt::DashLine);
    graphs.ext_temp = add_graph(plot, plot->yAxis2, pen, budget);
    pen.setStyle(Qt::DashDotLine);
    graphs.head_temp = add_graph(plot, plot->yAxis2, pen, budget);
    pen.setStyle(Qt::DashDotDotLine);
    graphs.adc_temp = add_graph(plot, plot->yAxis2, pen, budget);
    plot->replot();
    return graphs;
}

// All four pointers in graphs are dangling afterwards, as removeGraph deletes the graphs.
void Live_plot::remove_unit_graphs(const Unit_graphs &graphs)
{
    // The entry must go before the graph is deleted: show_readings_out_of_view dereferences the
    // keys of this hash.
    newest_readings.remove(graphs.current);
    for (QCPGraph *graph : {graphs.current, graphs.ext_temp, graphs.head_temp, graphs.adc_temp})
        plot->removeGraph(graph);
    show_readings_out_of_view();
    plot->replot();
}

void Live_plot::start_unit_trace(
    Unit_graphs &graphs, const QString &name, quint32 acq_type, bool others_acquiring)
{
    for (Summary_graph *graph :
        {graphs.current, graphs.ext_temp, graphs.head_temp, graphs.adc_temp})
        graph->clear_points();
    newest_readings.remove(graphs.current);
    plot->replot();
    show_in_legend(graphs.current, name);
    // Moving the origin while another row is acquiring would shift the view away from its running
    // traces.
    if (!others_acquiring) {
        start_time_ = double(QDateTime::currentDateTime().toSecsSinceEpoch());
        plot->xAxis->setRange(start_time_, start_time_ + 60);
    }
    // With no time base the next batch supplies its own. The shared base is cleared too, so a
    // caller that wants one must set it after this call.
    graphs.time_base.reset();
    graphs.shared_base.reset();
    graphs.continuation_pending = false;
    graphs.drop_reported = false;
    setup_temperature_graphs(graphs, name, acq_type);
}

void Live_plot::take_over_unit_trace(
    Unit_graphs &graphs, const QString &name, quint32 acq_type, bool others_acquiring)
{
    // Without points or a time base there is nothing to compare the first batch with, so the trace
    // starts afresh.
    if (graphs.current->data()->isEmpty() || !graphs.time_base) {
        start_unit_trace(graphs, name, acq_type, others_acquiring);
        return;
    }
    // The time origin stays where the trace began.
    show_in_legend(graphs.current, name);
    // The points are neither kept for good nor cleared here; append_batch decides when the first
    // batch brings its time base.
    graphs.continuation_pending = true;
    setup_temperature_graphs(graphs, name, acq_type);
}

void Live_plot::resume_unit_trace(Unit_graphs &graphs, const QString &name, quint32 acq_type)
{
    show_in_legend(graphs.current, name);
    // The next batch brings a new base. Because no continuation is pending, append_batch does not
    // compare it with the old one and leaves the points in place.
    graphs.time_base.reset();
    graphs.shared_base.reset();
    graphs.continuation_pending = false;
    setup_temperature_graphs(graphs, name, acq_type);
}

// Needs a time base in graphs. take_over_unit_trace sets continuation_pending only when there is
// one, and the methods that reset it clear the flag as well.
bool Live_plot::continues(const Unit_graphs &graphs, double time_base)
{
    // The same acquisition has the same counter origin, up to how well the link could tell it
    // from the first sample it met; another one started after the last sample drawn.
    const double old_base = *graphs.time_base;
    const double newest = newest_key(graphs);
    // With an old base of 1000 and a newest point at 1600 the midpoint is 1300: a base of 1000.05
    // or 1250 continues the trace, one of 1610 replaces it.
    return qAbs(time_base - old_base) < 0.1 || time_base < (old_base + newest) / 2;
}

void Live_plot::setup_temperature_graphs(Unit_graphs &graphs, const QString &name, quint32 acq_type)
{
    // Values above 7 leave the temperature traces and their legend entries as they were.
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
    // Channels not in acq_type are hidden explicitly, since an earlier acquisition of the same row
    // may have shown them.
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
    // The container is sorted by key, so its last point is the newest.
    return data->isEmpty() ? 0.0 : (data->constEnd() - 1)->key;
}

void Live_plot::append_batch(Unit_graphs &graphs, const Sample_batch &batch)
{
    const int n = batch.size();
    if (n <= 0 || batch.time.size() < n)
        return;
    if (graphs.continuation_pending) {
        graphs.continuation_pending = false;
        if (!continues(graphs, batch.time_base)) {
            for (Summary_graph *graph :
                {graphs.current, graphs.ext_temp, graphs.head_temp, graphs.adc_temp})
                graph->clear_points();
            newest_readings.remove(graphs.current);
            graphs.time_base.reset();
        }
    }
    if (!graphs.time_base)
        graphs.time_base = batch.time_base;

    QVector<double> shared_keys;
    if (graphs.shared_base) {
        shared_keys.resize(n);
        for (int i = 0; i < n; ++i) {
            const double since_base = batch.frequency > 0.0
                ? double(batch.counter[i]) / batch.frequency
                : double(batch.counter[i]);
            shared_keys[i] = *graphs.shared_base + since_base;
        }
    }
    const double *keys = graphs.shared_base ? shared_keys.constData() : batch.time.constData();
    restart_if_clock_went_back(graphs, keys[0]);
    start_origin_by(graphs, keys[0]);
    break_at_gaps(graphs, batch, keys);

    auto append_channel = [&](Summary_graph *graph, const QVector<double> &values) {
        // A channel the unit did not stream has no values; the trace gets none either.
        const int count = qMin(n, values.size());
        if (count == 0)
            return;
        graph->append(keys, values.constData(), count);
        graph->set_sampling_hz(batch.frequency);
        keep_bound(graphs, graph);
    };
    append_channel(graphs.current, batch.current);
    note_newest_readings(graphs.current, batch.current.constData(), qMin(n, batch.current.size()));
    const quint32 channels = batch.channels();
    if (channels & Channel::head)
        append_channel(graphs.head_temp, batch.head_temp);
    if (channels & Channel::ext)
        append_channel(graphs.ext_temp, batch.ext_temp);
    if (channels & Channel::adc)
        append_channel(graphs.adc_temp, batch.adc_temp);
    follow_time_axis(keys[n - 1]);
    show_readings_out_of_view();
    request_replot();
}

void Live_plot::restart_if_clock_went_back(Unit_graphs &graphs, double first_key)
{
    // Keys only go forward in a trace. A batch dated before what the trace holds comes from a
    // wall clock set back: the trace starts anew on the new clock, and the time origin follows
    // it back so that the view may show it.
    // Within a second it is the jitter of a time base told again after a lost link.
    constexpr double clock_jitter_s = 1.0;
    const QSharedPointer<QCPGraphDataContainer> data = graphs.current->data();
    if (data->isEmpty() || first_key >= (data->constEnd() - 1)->key - clock_jitter_s)
        return;
    for (Summary_graph *graph :
        {graphs.current, graphs.ext_temp, graphs.head_temp, graphs.adc_temp})
        graph->clear_points();
    newest_readings.remove(graphs.current);
    if (first_key < start_time_)
        start_time_ = std::floor(first_key);
}

void Live_plot::start_origin_by(const Unit_graphs &graphs, double first_key)
{
    // The origin is taken when this thread learns of the start, the trace's time base when the
    // unit answered it: learnt a moment later, past a whole second, the origin would leave the
    // trace's first samples before it, out of the view it opened.
    if (!graphs.current->data()->isEmpty() || first_key >= start_time_)
        return;
    const double origin = std::floor(first_key);
    const QCPRange range = plot->xAxis->range();
    if (range.lower == start_time_)
        plot->xAxis->setRange(origin, origin + range.size());
    start_time_ = origin;
}

void Live_plot::break_at_gaps(Unit_graphs &graphs, const Sample_batch &batch, const double *keys)
{
    // An outage or samples the unit did not send show as a gap, not as a straight line drawn
    // as if it were data; so does a counter that started again.
    auto break_all = [&graphs](double before, double after) {
        for (Summary_graph *graph :
            {graphs.current, graphs.ext_temp, graphs.head_temp, graphs.adc_temp})
            graph->break_line(before, after);
    };
    const int n = batch.size();
    if (graphs.last_counter && !graphs.current->data()->isEmpty()
        && batch.counter[0] != *graphs.last_counter + 1)
        break_all(newest_key(graphs), keys[0]);
    for (int i = 1; i < n; ++i)
        if (batch.counter[i] != batch.counter[i - 1] + 1)
            break_all(keys[i - 1], keys[i]);
    graphs.last_counter = batch.counter[n - 1];
}

void Live_plot::follow_time_axis(double newest_key)
{
    // The newest sample sits 10 s left of the right edge; the view keeps its width. It moves
    // left only to find the newest sample again, after a wall clock set back.
    const QCPRange range = plot->xAxis->range();
    if (newest_key + 10 > range.upper || newest_key < range.lower)
        plot->xAxis->setRange(newest_key + 10 - range.size(), newest_key + 10);
}

void Live_plot::keep_bound(Unit_graphs &graphs, Summary_graph *)
{
    // The budget is enforced at each append, also after the message was shown, because it stands
    // first in the condition. The flag limits the message to one per trace until start_unit_trace
    // clears it.
    if (budget.enforce() == 0 || graphs.drop_reported)
        return;
    graphs.drop_reported = true;
    status_bar->showMessage(
        tr("Each trace keeps its newest %1 points; older points are dropped from the plot")
            .arg(budget.share_per_trace()),
        10000);
}

void Live_plot::report_fallen_behind(const QString &unit_name, qint64 samples)
{
    status_bar->showMessage(
        tr("%1: the plot fell behind and dropped %2 samples; the recording keeps every sample")
            .arg(unit_name)
            .arg(samples),
        10000);
}

int Live_plot::replot_delay_ms() const
{
    const int columns = plot->axisRect() ? plot->axisRect()->width() : 0;
    if (columns <= 0)
        return replot_interval_ms;
    const double ms_per_column = plot->xAxis->range().size() * 1000.0 / columns;
    return int(
        qBound(double(replot_interval_ms), ms_per_column, double(longest_replot_interval_ms)));
}

void Live_plot::request_replot()
{
    if (!replot_timer.isActive())
        replot_timer.start(replot_delay_ms());
}
