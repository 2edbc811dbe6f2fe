#include "graph_csv_file.h"

#include <QDateTime>
#include <QLocale>
#include <QTextCodec>
#include <QTextStream>
#include <qcustomplot.h>

#include <cmath>

namespace Graph_csv_file {

namespace {

constexpr double latest_key = 253402300799.0; // 9999-12-31 23:59:59 UTC

bool same_keys(const QCPGraph *a, const QCPGraph *b)
{
    if (a->dataCount() != b->dataCount())
        return false;
    auto other = b->data()->constBegin();
    for (auto point = a->data()->constBegin(); point != a->data()->constEnd(); ++point, ++other) {
        if (point->key != other->key)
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

QString header_line(const QList<QList<QCPGraph *>> &groups)
{
    QStringList cells;
    for (const auto &group : groups) {
        cells << QStringLiteral("time") << QStringLiteral("seconds since epoch");
        for (const QCPGraph *graph : group)
            cells << field(graph->name());
    }
    return cells.join(QLatin1Char(',')) + QLatin1Char('\n');
}

QString point_line(const QList<QList<QCPGraph *>> &groups, int k)
{
    QStringList cells;
    for (const auto &group : groups) {
        const QCPGraph *first = group.first();
        if (k >= first->dataCount()) {
            for (int i = 0; i < group.size() + 2; ++i)
                cells << QString();
            continue;
        }
        const double key = (first->data()->constBegin() + k)->key;
        cells << iso_time(key) << seconds(key);
        for (const QCPGraph *graph : group)
            cells << number((graph->data()->constBegin() + k)->value);
    }
    return cells.join(QLatin1Char(',')) + QLatin1Char('\n');
}

} // namespace

QList<QList<QCPGraph *>> groups_by_keys(const QList<QCPGraph *> &graphs)
{
    QList<QList<QCPGraph *>> groups;
    for (QCPGraph *graph : graphs) {
        auto group = std::find_if(groups.begin(), groups.end(),
            [&](const QList<QCPGraph *> &g) { return same_keys(g.first(), graph); });
        if (group != groups.end())
            group->append(graph);
        else
            groups.append({graph});
    }
    return groups;
}

QString iso_time(double key)
{
    if (!std::isfinite(key) || std::fabs(key) > latest_key)
        return QString();
    double whole = std::floor(key);
    qint64 microseconds = std::llround((key - whole) * 1e6);
    if (microseconds == 1000000) {
        whole += 1.0;
        microseconds = 0;
    }
    const QDateTime time = QDateTime::fromSecsSinceEpoch(qint64(whole));
    return QLocale::c().toString(time, QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"))
        + QStringLiteral(".%1").arg(microseconds, 6, 10, QLatin1Char('0'))
        + utc_offset(time.offsetFromUtc());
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

Write_result write(const QString &path, const QList<QCPGraph *> &graphs)
{
    return write_file_safely(path, {}, [&](QIODevice &device) {
        QTextStream out(&device);
        out.setCodec(QTextCodec::codecForName("UTF-8"));
        const QList<QList<QCPGraph *>> groups = groups_by_keys(graphs);
        out << header_line(groups);
        int rows = 0;
        for (const auto &group : groups)
            rows = qMax(rows, group.first()->dataCount());
        for (int k = 0; k < rows; ++k)
            out << point_line(groups, k);
        out.flush();
        return out.status() == QTextStream::Ok;
    });
}

} // namespace Graph_csv_file
