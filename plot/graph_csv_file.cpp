// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/graph_csv_file.h"

#include "plot/local_time.h"

#include <QLocale>
#include <QTextStream>

#include <algorithm>
#include <cmath>

namespace Graph_csv_file {

namespace {

constexpr double latest_key = 253402300799.0; // 9999-12-31 23:59:59 UTC

// How many lines pass between two looks at the progress.
constexpr int lines_per_step = 4096;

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

QString utc_offset(int seconds)
{
    const QChar sign = seconds < 0 ? QLatin1Char('-') : QLatin1Char('+');
    const int minutes = std::abs(seconds) / 60;
    return QStringLiteral("%1%2:%3")
        .arg(sign)
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// Turns keys into local ISO 8601 times; keys of one second share the date and offset texts.
class Iso_times
{
public:
    QString of(double key)
    {
        if (!std::isfinite(key) || std::fabs(key) > latest_key)
            return QString();
        double whole = std::floor(key);
        qint64 microseconds = std::llround((key - whole) * 1e6);
        if (microseconds == 1000000) {
            whole += 1.0;
            microseconds = 0;
        }
        const qint64 second = qint64(whole);
        if (!have_last || second != last_second) {
            date = clock.iso_date(second) + QLatin1Char('.');
            offset = utc_offset(clock.offset_at(second));
            last_second = second;
            have_last = true;
        }
        QString text;
        text.reserve(date.size() + 6 + offset.size());
        text += date;
        const QString fraction = QString::number(microseconds);
        text += QString(6 - fraction.size(), QLatin1Char('0'));
        text += fraction;
        text += offset;
        return text;
    }

private:
    Local_time clock;
    bool have_last = false;
    qint64 last_second = 0;
    QString date;
    QString offset;
};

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

void point_line(const QList<Graph_snapshot> &groups, int k, Iso_times &times, QString *line)
{
    line->clear();
    bool first_cell = true;
    auto cell = [&](const QString &text) {
        if (!first_cell)
            *line += QLatin1Char(',');
        first_cell = false;
        *line += text;
    };
    for (const auto &group : groups) {
        const Graph_points &first = group.first();
        if (k >= first.size()) {
            for (int i = 0; i < group.size() + 2; ++i)
                cell(QString());
            continue;
        }
        const double key = first.key(k);
        cell(times.of(key));
        cell(seconds(key));
        for (const Graph_points &graph : group)
            cell(number(graph.value(k)));
    }
    *line += QLatin1Char('\n');
}

} // namespace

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

QString iso_time(double key)
{
    return Iso_times().of(key);
}

QString number(double value)
{
    // The shortest text that reads back as the same double; Qt drops the sign of a zero.
    if (value == 0.0 && std::signbit(value))
        return QStringLiteral("-0");
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString seconds(double key)
{
    // Whole seconds of our time read better without an exponent (1700000000, not 1.7e+09).
    if (!std::isfinite(key) || std::fabs(key) > latest_key)
        return number(key);
    return QString::number(key, 'f', QLocale::FloatingPointShortest);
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
            QTextStream out(&device);
        // Qt 5 writes in the locale's encoding unless told; Qt 6 writes UTF-8.
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
            out.setCodec("UTF-8");
#endif
            const QList<Graph_snapshot> groups = groups_by_keys(graphs);
            out << header_line(groups);
            int rows = 0;
            for (const auto &group : groups)
                rows = qMax(rows, group.first().size());
            if (progress)
                progress->set_total(rows);
            Iso_times times;
            QString line;
            for (int k = 0; k < rows; ++k) {
                if (progress && k % lines_per_step == 0) {
                    if (progress->cancelled())
                        return false;
                    progress->set_done(k);
                }
                point_line(groups, k, times, &line);
                out << line;
                if (out.status() != QTextStream::Ok)
                    return false;
            }
            out.flush();
            if (progress)
                progress->set_done(rows);
            return out.status() == QTextStream::Ok;
        },
        progress);
}

} // namespace Graph_csv_file
