// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/graph_csv_file.h"

#include "plot/local_time.h"

#include "plot/number_text.h"

#include <QBuffer>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace Graph_csv_file {

namespace {

// Keys further from zero than this get an empty time cell, and seconds() writes them as plain
// numbers.
constexpr double latest_key = 253402300799.0; // 9999-12-31 23:59:59 UTC

// How many lines pass between two looks at the progress.
constexpr int lines_per_step = 4096;

// Compares exactly, without tolerance, since graphs that match share one printed time column. A
// NaN key equals nothing, so graphs holding one are never grouped.
bool same_keys(const Graph_points &a, const Graph_points &b)
{
    if (a.size() != b.size())
        return false;
    for (int k = 0; k < a.size(); ++k) {
        if (a.key(k) != b.key(k))
            return false;
    }
    return true;
}

// Quotes only where a separator, quote or line end would break the row: a"b becomes "a""b", with
// inner quotes doubled.
QString field(const QString &text)
{
    static const QString special = QStringLiteral(",\"\r\n");
    for (QChar c : text) {
        if (special.contains(c)) {
            QString quoted = text;
            quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            return QLatin1Char('"') + quoted + QLatin1Char('"');
        }
    }
    return text;
}

// The sign is taken apart from the magnitude so that both parts stay positive: -12600 s is 210
// minutes, written as -03:30.
QString utc_offset(int seconds)
{
    const QChar sign = seconds < 0 ? QLatin1Char('-') : QLatin1Char('+');
    const int minutes = std::abs(seconds) / 60;
    return QStringLiteral("%1%2:%3")
        .arg(sign)
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// Writes keys as local ISO 8601 times; keys of one second share the date and offset texts.
class Iso_times
{
public:
    // Nothing for a key that is no date.
    void append(double key, Block_writer &out)
    {
        if (!std::isfinite(key) || std::fabs(key) > latest_key)
            return;
        double whole = std::floor(key);
        qint64 microseconds = std::llround((key - whole) * 1e6);
        if (microseconds == 1000000) {
            whole += 1.0;
            microseconds = 0;
        }
        const qint64 second = qint64(whole);
        if (!have_last || second != last_second) {
            date = clock.iso_date(second).toLatin1() + '.';
            offset = utc_offset(clock.offset_at(second)).toLatin1();
            last_second = second;
            have_last = true;
        }
        out.append(date);
        char *at = out.room(6);
        for (int i = 5; i >= 0; --i) {
            at[i] = char('0' + microseconds % 10);
            microseconds /= 10;
        }
        out.advance(at + 6);
        out.append(offset);
    }

private:
    Local_time clock;
    bool have_last = false;
    qint64 last_second = 0;
    QByteArray date;
    QByteArray offset;
};

// The cells must match point_line(): two for the time and one per graph, group by group.
QString header_line(const QList<Graph_snapshot> &groups)
{
    QStringList cells;
    for (const auto &group : groups) {
        cells << QStringLiteral("time") << QStringLiteral("seconds since epoch");
        for (const Graph_points &graph : group)
            cells << field(graph.name());
    }
    return cells.join(QLatin1Char(',')) + QLatin1Char('\n');
}

char *append_number(double value, char *out)
{
    // Qt drops the sign of a zero; the file keeps it.
    if (value == 0.0 && std::signbit(value)) {
        *out++ = '-';
        *out++ = '0';
        return out;
    }
    return Number_text::shortest(value, out);
}

void append_seconds(double key, Block_writer &out)
{
    // Whole seconds of our time read better without an exponent (1700000000, not 1.7e+09).
    if (!std::isfinite(key) || std::fabs(key) > latest_key) {
        out.advance(append_number(key, out.room(Number_text::most_chars)));
        return;
    }
    if (char *end = Number_text::shortest_fixed(key, out.room(Number_text::most_chars))) {
        out.advance(end);
        return;
    }
    out.append(QString::number(key, 'f', QLocale::FloatingPointShortest).toLatin1());
}

void point_line(const QList<Graph_snapshot> &groups, int k, Iso_times &times, Block_writer &out)
{
    bool first_group = true;
    for (const auto &group : groups) {
        if (!first_group)
            out.append(",", 1);
        first_group = false;
        const Graph_points &first = group.first();
        if (k >= first.size()) {
            // The group's empty cells: its two time columns and one per graph.
            for (int i = 0; i < group.size() + 1; ++i)
                out.append(",", 1);
            continue;
        }
        const double key = first.key(k);
        times.append(key, out);
        out.append(",", 1);
        append_seconds(key, out);
        for (const Graph_points &graph : group) {
            char *at = out.room(Number_text::most_chars + 1);
            *at++ = ',';
            out.advance(append_number(graph.value(k), at));
        }
    }
    out.append("\n", 1);
}

} // namespace

// Each graph is compared with the first member of each group, and a group is created with its
// first graph, so first() on a group is valid. Of three graphs where the first and third share
// keys, the third moves up beside the first.
QList<Graph_snapshot> groups_by_keys(const Graph_snapshot &graphs)
{
    QList<Graph_snapshot> groups;
    for (const Graph_points &graph : graphs) {
        auto group = std::find_if(groups.begin(), groups.end(),
            [&](const Graph_snapshot &g) { return same_keys(g.first(), graph); });
        if (group != groups.end())
            group->append(graph);
        else
            groups.append({graph});
    }
    return groups;
}

namespace {
// The text one of the writers above gives.
template<typename Write>
QString text_of(Write &&write)
{
    QByteArray bytes;
    QBuffer device(&bytes);
    device.open(QIODevice::WriteOnly);
    Block_writer out(device);
    write(out);
    out.flush();
    return QString::fromLatin1(bytes);
}
} // namespace

QString iso_time(double key)
{
    return text_of([key](Block_writer &out) { Iso_times().append(key, out); });
}

QString number(double value)
{
    return text_of([value](Block_writer &out) {
        out.advance(append_number(value, out.room(Number_text::most_chars)));
    });
}

QString seconds(double key)
{
    return text_of([key](Block_writer &out) { append_seconds(key, out); });
}

QString proposed_name(const QString &graph_name)
{
    return file_name_from(graph_name) + QStringLiteral(".csv");
}

Write_result write(const QString &path, const Graph_snapshot &graphs, Export_progress *progress)
{
    return write_file_safely(
        path, {},
        [&](QIODevice &device) {
            Block_writer out(device);
            const QList<Graph_snapshot> groups = groups_by_keys(graphs);
            out.append(header_line(groups).toUtf8());
            int rows = 0;
            for (const auto &group : groups)
                rows = qMax(rows, group.first().size());
            if (progress)
                progress->set_total(rows);
            Iso_times times;
            for (int k = 0; k < rows; ++k) {
                if (progress && k % lines_per_step == 0) {
                    if (progress->cancelled())
                        return false;
                    progress->set_done(k);
                }
                point_line(groups, k, times, out);
                if (!out.pass())
                    return false;
            }
            if (!out.flush())
                return false;
            if (progress)
                progress->set_done(rows);
            return true;
        },
        progress);
}

} // namespace Graph_csv_file
