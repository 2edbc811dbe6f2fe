// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/recording_traces.h"

#include "plot/summary_graph.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// One row for each channel that can be shown. traces_of looks a channel up by its dataset name and
// passes over a channel that has no row here.
struct Channel_look
{
    const char *dataset;
    const char *suffix;
    // Chooses the right-hand value axis, and with it the range that show_added fits that axis to.
    bool temperature;
    Qt::PenStyle style;
};

// Named and drawn as the rows' traces of the same channel are.
const Channel_look channel_looks[] = {
    {"current", "", false, Qt::SolidLine},
    {"head_temperature", " Head.T", true, Qt::DashDotLine},
    {"external_temperature", " Ext.T", true, Qt::DashLine},
    {"adc_temperature", " ADC T", true, Qt::DashDotDotLine},
};

// Opened recordings take their colours in turn from these, apart from the rows' random pens.
const QColor recording_colours[] = {QColor(0, 114, 178), QColor(213, 94, 0), QColor(0, 158, 115),
    QColor(204, 121, 167), QColor(86, 180, 233), QColor(230, 159, 0), QColor(0, 0, 0)};

// The empty range from which the added_ ranges start and to which show_added returns them. A range
// of 0 to 0 would instead pull zero into every span joined to it.
QCPRange no_range()
{
    return QCPRange(
        std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN());
}

// The span of both; a NaN range is empty.
QCPRange join(QCPRange a, QCPRange b)
{
    if (std::isnan(a.lower))
        return b;
    if (std::isnan(b.lower))
        return a;
    return QCPRange(qMin(a.lower, b.lower), qMax(a.upper, b.upper));
}

// Strict, as std::stable_sort requires; keys that are not finite have been left out by then, so
// the order is well defined.
bool by_key(const QCPGraphData &a, const QCPGraphData &b)
{
    return a.key < b.key;
}

} // namespace

Recording_traces::Recording_traces(QCustomPlot *plot)
    : plot(plot), added_keys(no_range()), added_current(no_range()), added_temperature(no_range())
{ }

QString Recording_traces::trace_name(const Recording &recording)
{
    QString unit = recording.unit_name.simplified();
    if (unit.isEmpty())
        unit = QFileInfo(recording.path).completeBaseName();
    // The parsed start time is preferred, then the file's own text for it, then the first sample's
    // time, taken as seconds since the epoch. If none is usable, the name is the unit alone.
    QString start;
    if (recording.start_time.isValid())
        start = recording.start_time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    else if (!recording.start_time_text.simplified().isEmpty())
        start = recording.start_time_text.simplified();
    else if (!recording.time.isEmpty() && std::isfinite(recording.time.first())
        && std::fabs(recording.time.first()) < 253402300799.0)
        start = QDateTime::fromMSecsSinceEpoch(qint64(recording.time.first() * 1000.0))
                    .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return start.isEmpty() ? unit : unit + QLatin1Char(' ') + start;
}

// Takes the recording by value because it empties each channel's values on the way. It touches no
// plot or member, so the graphs are left for add to make.
Opened_recording Recording_traces::traces_of(Recording recording, int points_per_graph)
{
    Opened_recording opened;
    opened.path = recording.path;
    opened.notes = recording.notes;
    const QString name = trace_name(recording);
    const QVector<double> &time = recording.time;
    bool dropped = false;
    for (Recording_channel &channel : recording.channels) {
        const Channel_look *look = std::find_if(std::begin(channel_looks), std::end(channel_looks),
            [&](const Channel_look &l) { return channel.dataset == QLatin1String(l.dataset); });
        if (look == std::end(channel_looks))
            continue;
        // Time and values may differ in length; only samples that have both are read.
        const int count = qMin(time.size(), channel.values.size());
        Recording_trace trace;
        trace.name = name + QLatin1String(look->suffix);
        trace.temperature = look->temperature;
        trace.style = look->style;
        trace.points.reserve(count);
        bool ascending = true;
        int skipped = 0;
        for (int i = 0; i < count; ++i) {
            const double key = time[i];
            // A sample without a time has no place on the axis.
            if (!std::isfinite(key)) {
                ++skipped;
                continue;
            }
            double value = channel.values[i];
            // An infinite value would stretch the value axis without end. As NaN it keeps its
            // place in time but leaves a gap in the line.
            if (std::isinf(value))
                value = std::numeric_limits<double>::quiet_NaN();
            if (!trace.points.isEmpty() && key < trace.points.last().key)
                ascending = false;
            trace.points.append(QCPGraphData(key, value));
        }
        // The plot's container must be in key order; a stable sort keeps equal times in file
        // order.
        if (!ascending)
            std::stable_sort(trace.points.begin(), trace.points.end(), by_key);
        if (skipped > 0)
            opened.notes << QStringLiteral(
                "%1 samples of '%2' have no valid time and are left out.")
                                .arg(skipped)
                                .arg(channel.dataset);
        // Trimming comes after the sort, so the points that go are the oldest by time, not the
        // first in the file. With 1000 points and a limit of 800, the first 200 go.
        if (trace.points.size() > points_per_graph) {
            trace.points.remove(0, trace.points.size() - points_per_graph);
            dropped = true;
        }
        // The bounds start crossed, so the first number sets both. If every value is NaN they stay
        // crossed and trace.values keeps its NaN range.
        double low = std::numeric_limits<double>::infinity();
        double high = -low;
        for (const QCPGraphData &point : qAsConst(trace.points)) {
            // NaN compares false and drops out.
            if (point.value < low)
                low = point.value;
            if (point.value > high)
                high = point.value;
        }
        if (low <= high)
            trace.values = QCPRange(low, high);
        channel.values = QVector<double>(); // the file's values go as soon as they are copied
        opened.traces.append(std::move(trace));
    }
    if (dropped)
        opened.notes << QStringLiteral(
            "Each trace keeps its newest %1 points; older points are dropped from the plot")
                            .arg(points_per_graph);
    // A known channel without a single point still counts as a trace, so this means that no
    // dataset matched the table.
    if (opened.traces.isEmpty())
        opened.error = QStringLiteral("It holds no trace to show.");
    return opened;
}

void Recording_traces::add(const Recording_trace &trace, int recording_number)
{
    // The colours repeat: with seven of them, recording 7 looks like recording 0. Traces of one
    // recording share a colour and differ in pen style.
    QPen pen(recording_colours[recording_number % int(std::size(recording_colours))]);
    pen.setStyle(trace.style);
    // The plot takes ownership of the graph on construction; the graphs list only points to it.
    auto *graph = new Summary_graph(plot->xAxis, trace.temperature ? plot->yAxis2 : plot->yAxis);
    graph->setPen(pen);
    graph->setName(trace.name);
    graph->addToLegend();
    // No point capacity was set, so the storage takes a plain block with room for twice these
    // points, not a ring.
    graph->append(trace.points);
    graphs.append(graph);
    // The points are in key order, so the first and last give the whole span; an empty trace has
    // neither.
    if (!trace.points.isEmpty())
        added_keys = join(added_keys, QCPRange(trace.points.first().key, trace.points.last().key));
    QCPRange &values = trace.temperature ? added_temperature : added_current;
    values = join(values, trace.values);
}

void Recording_traces::show_added()
{
    if (!std::isnan(added_keys.lower))
        show_range(added_keys.lower, added_keys.upper);
    fit_value_axis(plot->yAxis, added_current, 0.1);
    fit_value_axis(plot->yAxis2, added_temperature, 1.0);
    // Without this reset the next load would be fitted together with the traces already shown.
    added_keys = added_current = added_temperature = no_range();
    plot->replot();
}

void Recording_traces::remove_all()
{
    // removeGraph deletes the graph, so the list must be cleared before anything reads it again.
    // The recording count runs on, and later recordings continue the colour sequence.
    for (Summary_graph *graph : graphs)
        plot->removeGraph(graph);
    graphs.clear();
    plot->replot();
}

// Gives infinity when no graph holds a point. Only each graph's first point is read, as its data
// is in key order.
double Recording_traces::earliest_key() const
{
    double earliest = std::numeric_limits<double>::infinity();
    for (const Summary_graph *graph : graphs) {
        if (!graph->data()->isEmpty())
            earliest = qMin(earliest, graph->data()->constBegin()->key);
    }
    return earliest;
}

void Recording_traces::show_range(double first_key, double last_key)
{
    // A recording of a single instant still gets a view a few seconds wide around it.
    if (last_key - first_key < 1.0)
        plot->xAxis->setRange(first_key - 0.5, first_key + 0.5);
    else
        plot->xAxis->setRange(first_key, last_key);
}

// The margin is 5% of the span, but at least half of least_span. With a least span of 0.1, values
// from 2 to 4 give 1.9 to 4.1, and a flat 3 gives 2.95 to 3.05 instead of a range without height.
void Recording_traces::fit_value_axis(QCPAxis *axis, QCPRange values, double least_span)
{
    // Nothing was added for this axis, so it keeps the range it has.
    if (std::isnan(values.lower))
        return;
    const double margin = qMax(values.size() * 0.05, least_span / 2);
    axis->setRange(values.lower - margin, values.upper + margin);
}
