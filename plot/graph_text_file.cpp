// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/graph_text_file.h"

#include "plot/local_time.h"

#include "plot/number_text.h"

#include <QBuffer>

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
    const QByteArray &of(double key)
    {
        const double seconds = std::trunc(key);
        if (!std::isfinite(seconds) || std::fabs(seconds) > latest_key) {
            have_last = false;
            last_text.clear();
            return last_text;
        }
        const qint64 whole = qint64(seconds);
        if (!have_last || whole != last_second) {
            last_text = clock.text_date(whole).toLatin1();
            last_second = whole;
            have_last = true;
        }
        return last_text;
    }

private:
    Local_time clock;
    bool have_last = false;
    qint64 last_second = 0;
    QByteArray last_text;
};

// Line k: the time of the first graph's point k, then each graph's value k.
void point_line(const Graph_snapshot &graphs, int k, Time_texts &times, Block_writer &out)
{
    out.append(times.of(graphs.first().key(k)));
    for (const Graph_points &graph : graphs) {
        char *at = out.room(Number_text::most_chars + 1);
        *at++ = '\t';
        out.advance(Number_text::six_digits(graph.value(k), at));
    }
    out.append("\n\r", 2);
}

// The header in the locale's 8-bit encoding, as a text stream would write it (Qt 6: UTF-8
// always); the rest is ASCII.
bool write_lines(const Graph_snapshot &graphs, Export_progress *progress, Block_writer &out)
{
    out.append(header_line(graphs).toLocal8Bit());
    const int n = graphs.first().size();
    if (progress)
        progress->set_total(n);
    Time_texts times;
    for (int k = 0; k < n; ++k) {
        if (progress && k % lines_per_step == 0) {
            if (progress->cancelled())
                return false;
            progress->set_done(k);
        }
        point_line(graphs, k, times, out);
        if (!out.pass())
            return false;
    }
    if (!out.flush())
        return false;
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

QString time_text(double key)
{
    return QString::fromLatin1(Time_texts().of(key));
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

QString text(const Graph_snapshot &graphs)
{
    if (graphs.isEmpty())
        return QString();
    QByteArray bytes;
    QBuffer device(&bytes);
    device.open(QIODevice::WriteOnly);
    Block_writer out(device);
    write_lines(graphs, nullptr, out);
    return QString::fromLocal8Bit(bytes);
}

Write_result write(const QString &path, const Graph_snapshot &graphs, Export_progress *progress)
{
    return write_file_safely(
        path, QIODevice::Text,
        [&](QIODevice &device) {
            if (graphs.isEmpty())
                return true;
            Block_writer out(device);
            return write_lines(graphs, progress, out);
        },
        progress);
}

} // namespace Graph_text_file
