// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/graph_text_file.h"

#include "plot/local_time.h"

#include <QTextStream>

#include <cmath>

namespace Graph_text_file {

namespace {

// The line feed comes first here, the reverse of the usual pair.
const QString line_end = QStringLiteral("\n\r");

// Beyond this a key is no date any program can name.
constexpr double latest_key = 253402300799.0; // 9999-12-31 23:59:59 UTC

// How many lines pass between two looks at the progress.
constexpr int lines_per_step = 4096;

// Each name is followed by a tab, the last one too, so the header has as many tabs as a data line,
// which starts with the time.
QString header_line(const Graph_snapshot &graphs)
{
    QString line;
    for (const Graph_points &graph : graphs)
        line += header_name(graph.name()) + QLatin1Char('\t');
    return line + line_end;
}

// Turns keys into time texts; consecutive keys of one second share one text.
class Time_texts
{
public:
    // The returned reference is to the cached text and holds only until the next call. Rounding is
    // toward zero, so a key of 12.9 gives the text of second 12.
    const QString &of(double key)
    {
        const double seconds = std::trunc(key);
        if (!std::isfinite(seconds) || std::fabs(seconds) > latest_key) {
            // The cached text is emptied here, so it must no longer count as that of last_second;
            // a later key of that second would otherwise get an empty time.
            have_last = false;
            last_text.clear();
            return last_text;
        }
        const qint64 whole = qint64(seconds);
        if (!have_last || whole != last_second) {
            last_text = clock.text_date(whole);
            last_second = whole;
            have_last = true;
        }
        return last_text;
    }

private:
    Local_time clock;
    bool have_last = false;
    qint64 last_second = 0;
    QString last_text;
};

// Line k: the time of the first graph's point k, then each graph's value k.
void point_line(const Graph_snapshot &graphs, int k, Time_texts &times, QString *line)
{
    line->clear();
    *line += times.of(graphs.first().key(k));
    // Values carry six significant digits, so 1234.5678 is written as 1234.57.
    for (const Graph_points &graph : graphs) {
        *line += QLatin1Char('\t');
        *line += QString::number(graph.value(k), 'g', 6);
    }
    *line += line_end;
}

// Produces the lines for both text() and write(); the sink takes each one and returns false to
// stop. There must be at least one graph, since the first supplies the times.
template<typename Sink>
bool write_lines(const Graph_snapshot &graphs, Export_progress *progress, Sink &&sink)
{
    if (!sink(header_line(graphs)))
        return false;
    // The first graph's length counts for all: point_line() reads value k of every graph, so none
    // may be shorter. same_lengths() tells whether that holds.
    const int n = graphs.first().size();
    if (progress)
        progress->set_total(n);
    Time_texts times;
    QString line;
    for (int k = 0; k < n; ++k) {
        if (progress && k % lines_per_step == 0) {
            if (progress->cancelled())
                return false;
            progress->set_done(k);
        }
        point_line(graphs, k, times, &line);
        if (!sink(line))
            return false;
    }
    if (progress)
        progress->set_done(n);
    return true;
}

} // namespace

// True for an empty snapshot: the loop body, and with it first(), is not reached.
bool same_lengths(const Graph_snapshot &graphs)
{
    for (const Graph_points &graph : graphs) {
        if (graph.size() != graphs.first().size())
            return false;
    }
    return true;
}

QString proposed_name(const QString &graph_name)
{
    return file_name_from(graph_name) + QStringLiteral(".txt");
}

// Returns a copy, as the text referred to dies with the temporary Time_texts.
QString time_text(double key)
{
    return Time_texts().of(key);
}

// A tab or line end inside a name would add a column or a row, so each control character becomes a
// blank.
QString header_name(const QString &name)
{
    QString result = name;
    for (QChar &c : result) {
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    }
    return result;
}

// No graphs give an empty text without even a header, because write_lines() needs a first graph.
QString text(const Graph_snapshot &graphs)
{
    QString all;
    if (!graphs.isEmpty()) {
        // The result can be ignored: this sink accepts every line, and without a progress nothing
        // can cancel.
        write_lines(graphs, nullptr, [&](const QString &line) {
            all += line;
            return true;
        });
    }
    return all;
}

Write_result write(const QString &path, const Graph_snapshot &graphs, Export_progress *progress)
{
    // QIODevice::Text lets the device translate "\n" to the platform's line end, so on Windows the
    // file's bytes differ from what text() returns.
    return write_file_safely(
        path, QIODevice::Text,
        [&](QIODevice &device) {
            QTextStream out(&device);
            if (!graphs.isEmpty()) {
                const bool complete = write_lines(graphs, progress, [&](const QString &line) {
                    out << line;
                    return out.status() == QTextStream::Ok;
                });
                if (!complete)
                    return false;
            }
            // Forces out what the stream still buffers, so that the status covers the last lines
            // too.
            out.flush();
            return out.status() == QTextStream::Ok;
        },
        progress);
}

} // namespace Graph_text_file
