#include "graph_text_file.h"

#include <QDateTime>
#include <QLocale>
#include <QTextStream>
#include <qcustomplot.h>

#include <cmath>

namespace Graph_text_file {

namespace {

const QString line_end = QStringLiteral("\n\r");

// Beyond this a key is no date any program can name.
constexpr double latest_key = 253402300799.0; // 9999-12-31 23:59:59 UTC

QString header_line(const QList<QCPGraph *> &graphs)
{
    QString line;
    for (const QCPGraph *graph : graphs)
        line += graph->name() + QLatin1Char('\t');
    return line + line_end;
}

// Line k: the time of the first graph's point k, then each graph's value k.
QString point_line(const QList<QCPGraph *> &graphs, int k)
{
    QString line = time_text((graphs.first()->data()->constBegin() + k)->key);
    for (const QCPGraph *graph : graphs) {
        line += QLatin1Char('\t');
        line += QString::number((graph->data()->constBegin() + k)->value, 'g', 6);
    }
    return line + line_end;
}

template<typename Sink>
void write_lines(const QList<QCPGraph *> &graphs, Sink &&sink)
{
    sink(header_line(graphs));
    const int n = graphs.first()->dataCount();
    for (int k = 0; k < n; ++k)
        sink(point_line(graphs, k));
}

} // namespace

bool same_lengths(const QList<QCPGraph *> &graphs)
{
    for (const QCPGraph *graph : graphs) {
        if (graph->dataCount() != graphs.first()->dataCount())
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
    const double seconds = std::trunc(key);
    if (!std::isfinite(seconds) || std::fabs(seconds) > latest_key)
        return QString();
    const QDateTime time = QDateTime::fromSecsSinceEpoch(qint64(seconds));
    // Qt's text date names days and months in the system's language; readers of this file
    // expect the English names.
    return QLocale::c().toString(time, QStringLiteral("ddd MMM d HH:mm:ss yyyy"));
}

QString text(const QList<QCPGraph *> &graphs)
{
    QString all;
    if (!graphs.isEmpty())
        write_lines(graphs, [&](const QString &line) { all += line; });
    return all;
}

Write_result write(const QString &path, const QList<QCPGraph *> &graphs)
{
    return write_file_safely(path, QIODevice::Text, [&](QIODevice &device) {
        QTextStream out(&device);
        if (!graphs.isEmpty())
            write_lines(graphs, [&](const QString &line) { out << line; });
        out.flush();
        return out.status() == QTextStream::Ok;
    });
}

} // namespace Graph_text_file
