// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/recording_traces.h"

#include "plot/summary_graph.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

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

QString Recording_traces::trace_name(const Recording &recording, double first_time)
{
    QString unit = recording.unit_name.simplified();
    if (unit.isEmpty())
        unit = QFileInfo(recording.path).completeBaseName();
    if (!recording.time.isEmpty())
        first_time = recording.time.first();
    QString start;
    if (recording.start_time.isValid())
        start = recording.start_time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    else if (!recording.start_time_text.simplified().isEmpty())
        start = recording.start_time_text.simplified();
    else if (std::isfinite(first_time) && std::fabs(first_time) < 253402300799.0)
        start = QDateTime::fromMSecsSinceEpoch(qint64(first_time * 1000.0))
                    .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return start.isEmpty() ? unit : unit + QLatin1Char(' ') + start;
}

namespace {

// One channel's trace, filled block by block: the newest samples it keeps, each paired with its
// time, in one pass over the samples.
class Trace_builder
{
public:
    Trace_builder(const Channel_look &look, qint64 samples, qint64 kept)
        : look(look), end(samples), start(qMax<qint64>(0, samples - kept))
    {
        trace.temperature = look.temperature;
        trace.style = look.style;
        trace.points.reserve(int(end - start));
        trace.summary.reserve(int((end - start) / Summary_graph::block_size + 1));
    }

    qint64 first_sample() const { return start; }

    void add(qint64 first, const double *time, int time_count, const double *values, int count)
    {
        const qint64 from = qMax(first, start);
        const qint64 to = qMin(qMin(first + time_count, first + count), end);
        for (qint64 i = from; i < to; ++i) {
            const double key = time[i - first];
            // A sample without a time has no place on the axis.
            if (!std::isfinite(key)) {
                ++skipped;
                continue;
            }
            double value = values[i - first];
            if (std::isinf(value))
                value = std::numeric_limits<double>::quiet_NaN();
            // NaN compares false and drops out.
            if (value < low)
                low = value;
            if (value > high)
                high = value;
            if (key < last_key)
                ascending = false;
            last_key = key;
            trace.points.append(QCPGraphData(key, value));
            // The graph's finest summary, while the point is at hand.
            if (value < block.min)
                block.min = value;
            if (value > block.max)
                block.max = value;
            if (++in_block == Summary_graph::block_size) {
                block.last_key = key;
                trace.summary.append(block);
                block = empty_block();
                in_block = 0;
            }
        }
    }

    Recording_trace finish(const QString &name, const QString &dataset, QStringList *notes)
    {
        trace.name = name + QLatin1String(look.suffix);
        // The plot's container must be in key order; a stable sort keeps equal times in file
        // order.
        if (in_block > 0) {
            block.last_key = trace.points.last().key;
            trace.summary.append(block);
        }
        if (!ascending) {
            std::stable_sort(trace.points.begin(), trace.points.end(), by_key);
            trace.summary.clear();
        }
        if (skipped > 0)
            *notes << QStringLiteral("%1 samples of '%2' have no valid time and are left out.")
                          .arg(skipped)
                          .arg(dataset);
        if (low <= high)
            trace.values = QCPRange(low, high);
        return std::move(trace);
    }

    double first_key() const
    {
        return trace.points.isEmpty() ? std::numeric_limits<double>::quiet_NaN()
                                      : trace.points.first().key;
    }

private:
    const Channel_look &look;
    const qint64 end;
    const qint64 start;
    static Summary_graph::Block empty_block()
    {
        constexpr double inf = std::numeric_limits<double>::infinity();
        return {inf, -inf, -inf};
    }

    Recording_trace trace;
    Summary_graph::Block block = empty_block();
    int in_block = 0;
    bool ascending = true;
    int skipped = 0;
    double last_key = -std::numeric_limits<double>::infinity();
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
};

const Channel_look *look_of(const QString &dataset)
{
    const Channel_look *look = std::find_if(std::begin(channel_looks), std::end(channel_looks),
        [&](const Channel_look &l) { return dataset == QLatin1String(l.dataset); });
    return look == std::end(channel_looks) ? nullptr : look;
}

// Builds the traces of a recording whose channels have the given lengths, keeping at most kept
// points each; feed then hands on the samples from first_sample() on.
class Traces_builder
{
public:
    Traces_builder(const Recording &recording, qint64 time_length,
        const QVector<qint64> &channel_lengths, qint64 kept)
        : kept(kept)
    {
        for (int c = 0; c < recording.channels.size(); ++c) {
            const Channel_look *look = look_of(recording.channels[c].dataset);
            const qint64 samples = qMin(time_length, channel_lengths.value(c));
            builders.push_back(
                look ? std::make_unique<Trace_builder>(*look, samples, kept) : nullptr);
            dropped = dropped || (look && samples > kept);
        }
    }

    qint64 first_sample() const
    {
        qint64 first = std::numeric_limits<qint64>::max();
        for (const auto &builder : builders)
            if (builder)
                first = qMin(first, builder->first_sample());
        return first == std::numeric_limits<qint64>::max() ? 0 : first;
    }

    void feed(const Recording_block &block)
    {
        for (size_t c = 0; c < builders.size(); ++c) {
            if (builders[c])
                builders[c]->add(block.first, block.time, block.time_count, block.values[int(c)],
                    block.counts[int(c)]);
        }
    }

    // The builders with their channel's index in a block.
    std::vector<std::pair<Trace_builder *, int>> channel_builders() const
    {
        std::vector<std::pair<Trace_builder *, int>> found;
        for (size_t c = 0; c < builders.size(); ++c)
            if (builders[c])
                found.emplace_back(builders[c].get(), int(c));
        return found;
    }

    Opened_recording finish(const Recording &recording, QStringList notes)
    {
        Opened_recording opened;
        opened.path = recording.path;
        double first_time = std::numeric_limits<double>::quiet_NaN();
        for (const auto &builder : builders)
            if (builder && std::isnan(first_time))
                first_time = builder->first_key();
        const QString name = trace_name(recording, first_time);
        for (size_t c = 0; c < builders.size(); ++c) {
            if (builders[c])
                opened.traces.append(
                    builders[c]->finish(name, recording.channels[int(c)].dataset, &notes));
        }
        if (dropped)
            notes << QStringLiteral(
                "Each trace keeps its newest %1 points; older points are dropped from the plot")
                         .arg(kept);
        opened.notes = notes;
        if (opened.traces.isEmpty())
            opened.error = QStringLiteral("It holds no trace to show.");
        return opened;
    }

private:
    static QString trace_name(const Recording &recording, double first_time)
    {
        return Recording_traces::trace_name(recording, first_time);
    }

    const qint64 kept;
    bool dropped = false;
    std::vector<std::unique_ptr<Trace_builder>> builders;
};

// Turns each block into the traces' points on threads of their own, one per trace, while the
// reader reads the next block: a long recording is then in its traces about when it is read.
class Parallel_feed
{
public:
    explicit Parallel_feed(std::vector<std::pair<Trace_builder *, int>> builders)
        : builders(std::move(builders))
    {
        for (size_t i = 0; i < this->builders.size(); ++i)
            workers.emplace_back([this, i] { run(i); });
    }
    ~Parallel_feed()
    {
        {
            std::unique_lock<std::mutex> lock(mutex);
            idle.wait(lock, [this] { return pending == 0; });
            stopping = true;
        }
        wake.notify_all();
        for (std::thread &worker : workers)
            worker.join();
    }
    Parallel_feed(const Parallel_feed &) = delete;
    Parallel_feed &operator=(const Parallel_feed &) = delete;

    // Waits until the block before is done, then starts on this one, whose samples must stay
    // where they are until the next call. A block without samples only waits.
    void feed(const Recording_block &block)
    {
        {
            std::unique_lock<std::mutex> lock(mutex);
            idle.wait(lock, [this] { return pending == 0; });
            if (block.time_count == 0
                && std::all_of(
                    block.counts.begin(), block.counts.end(), [](int n) { return n == 0; }))
                return;
            current = block;
            ++generation;
            pending = int(builders.size());
        }
        wake.notify_all();
    }

private:
    void run(size_t i)
    {
        quint64 done = 0;
        for (;;) {
            qint64 first = 0;
            const double *time = nullptr;
            int time_count = 0;
            const double *values = nullptr;
            int count = 0;
            {
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [&] { return stopping || generation != done; });
                if (generation == done)
                    return;
                done = generation;
                const int c = builders[i].second;
                first = current.first;
                time = current.time;
                time_count = current.time_count;
                values = current.values[c];
                count = current.counts[c];
            }
            builders[i].first->add(first, time, time_count, values, count);
            std::lock_guard<std::mutex> lock(mutex);
            if (--pending == 0)
                idle.notify_all();
        }
    }

    const std::vector<std::pair<Trace_builder *, int>> builders;
    std::vector<std::thread> workers;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    Recording_block current;
    quint64 generation = 0;
    int pending = 0;
    bool stopping = false;
};

// What a dataset holds after the read, told when time and a channel differ in length and
// neither was said to be short already.
void note_lengths(const Recording &recording, qint64 time_length,
    const QVector<qint64> &channel_lengths, QStringList *notes)
{
    const QString noted = notes->join(QLatin1Char('\n'));
    if (noted.contains(QLatin1String("'time'")))
        return;
    for (int c = 0; c < recording.channels.size(); ++c) {
        const QString &dataset = recording.channels[c].dataset;
        const qint64 length = channel_lengths.value(c);
        if (length != time_length
            && !noted.contains(QLatin1Char('\'') + dataset + QLatin1Char('\'')))
            *notes << QStringLiteral(
                "The dataset '%1' holds %2 samples and 'time' %3; the trace has %4.")
                          .arg(dataset)
                          .arg(length)
                          .arg(time_length)
                          .arg(qMin(length, time_length));
    }
}

} // namespace

Opened_recording Recording_traces::traces_of(Recording recording, int points_per_graph)
{
    QVector<qint64> lengths;
    for (const Recording_channel &channel : qAsConst(recording.channels))
        lengths << channel.values.size();
    Traces_builder builder(recording, recording.time.size(), lengths, points_per_graph);
    Recording_block block;
    block.time = recording.time.constData();
    block.time_count = recording.time.size();
    for (const Recording_channel &channel : qAsConst(recording.channels)) {
        block.values << channel.values.constData();
        block.counts << channel.values.size();
    }
    builder.feed(block);
    const QStringList notes = recording.notes;
    recording.time = QVector<double>();
    for (Recording_channel &channel : recording.channels)
        channel.values = QVector<double>();
    return builder.finish(recording, notes);
}

Opened_recording Recording_traces::read_traces(
    Recording_reader &reader, int points_per_graph, qint64 points_budget, bool *cancelled)
{
    *cancelled = false;
    Recording_reader::Result opened = reader.open();
    if (!opened.ok) {
        Opened_recording failed;
        failed.path = opened.recording.path;
        failed.error = opened.error;
        return failed;
    }
    const Recording &recording = opened.recording;
    const qint64 time_length = reader.time_length();
    const QVector<qint64> lengths = reader.channel_lengths();
    // The file's traces share the budget; each keeps at least a summary block's worth.
    const qint64 traces = qMax(1, int(recording.channels.size()));
    const qint64 kept = qMin<qint64>(points_per_graph, qMax<qint64>(64, points_budget / traces));
    Traces_builder builder(recording, time_length, lengths, kept);
    QStringList notes = recording.notes;
    qint64 time_seen = 0;
    QVector<qint64> seen(lengths.size(), 0);
    const qint64 first = builder.first_sample();
    bool complete = false;
    {
        Parallel_feed feed(builder.channel_builders());
        complete = reader.read_blocks(
            first,
            [&](const Recording_block &block) {
                time_seen += block.time_count;
                for (int c = 0; c < seen.size(); ++c)
                    seen[c] += block.counts[c];
                feed.feed(block);
            },
            &notes);
    }
    if (!complete) {
        *cancelled = true;
        return {};
    }
    // Damage found while reading shortens a dataset.
    QVector<qint64> read_lengths = lengths;
    for (int c = 0; c < lengths.size(); ++c)
        read_lengths[c] = qMin(lengths[c], first + seen[c]);
    note_lengths(recording, qMin(time_length, first + time_seen), read_lengths, &notes);
    return builder.finish(recording, notes);
}

void Recording_traces::add(const Recording_trace &trace, int recording_number)
{
    QPen pen(recording_colours[recording_number % int(std::size(recording_colours))]);
    pen.setStyle(trace.style);
    auto *graph = new Summary_graph(plot->xAxis, trace.temperature ? plot->yAxis2 : plot->yAxis);
    graph->setPen(pen);
    graph->setName(trace.name);
    graph->addToLegend();
    graph->adopt(trace.points, trace.summary);
    graphs.append(graph);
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
