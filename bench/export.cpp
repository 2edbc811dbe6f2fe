// SPDX-License-Identifier: GPL-3.0-or-later
// Times the graph text file and CSV exports of two traces of 2 M and 20 M points (a unit at
// 100 kHz for 20 s and 200 s) with TZ unset, the case in which every local-time lookup of
// the system reads the zone files. Prints one line per export; optional arguments give other
// point counts.

#include "plot/graph_csv_file.h"
#include "plot/graph_snapshot.h"
#include "plot/graph_text_file.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <qcustomplot.h>

#include <cmath>
#include <cstdio>

namespace {

constexpr double origin = 1700000000.0;

void fill(QCPGraph *graph, int points, double scale)
{
    QVector<QCPGraphData> data(points);
    for (int i = 0; i < points; ++i)
        data[i] = QCPGraphData(origin + i * 1e-5, scale * std::sin(i * 1e-4) + i * 1e-7);
    graph->data()->set(data, true);
}

void report(const char *format, int points, const QString &path, double seconds)
{
    std::printf("%-6s 2 x %9d points  %8.2f s  %7.1f MB  %6.2f M rows/s\n", format, points, seconds,
        QFileInfo(path).size() / 1e6, points / seconds / 1e6);
    std::fflush(stdout);
}

// What one local-time lookup per row costs, as the time texts were made before.
void report_lookup_per_row()
{
    const int rows = 100000;
    QElapsedTimer timer;
    timer.start();
    qint64 length = 0;
    for (int i = 0; i < rows; ++i) {
        const QDateTime time = QDateTime::fromSecsSinceEpoch(qint64(origin) + i);
        length += QLocale::c().toString(time, QStringLiteral("ddd MMM d HH:mm:ss yyyy")).size();
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("one local-time lookup per row: %.2f us per row (%lld characters)\n",
        seconds / rows * 1e6, static_cast<long long>(length));
}

} // namespace

int main(int argc, char **argv)
{
    qunsetenv("TZ");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QList<int> counts;
    for (int i = 1; i < argc; ++i)
        counts << QString::fromLocal8Bit(argv[i]).toInt();
    if (counts.isEmpty())
        counts = {2000000, 20000000};

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    std::printf("TZ unset; files in %s\n", qPrintable(dir.path()));
    report_lookup_per_row();
    for (int points : counts) {
        QCustomPlot plot;
        QCPGraph *current = plot.addGraph();
        current->setName(QStringLiteral("Line-4"));
        QCPGraph *head = plot.addGraph();
        head->setName(QStringLiteral("Line-4 Head.T"));
        fill(current, points, 100.0);
        fill(head, points, 1.0);
        const Graph_snapshot graphs = snapshot_of({current, head});

        const QString text_path = dir.filePath(QStringLiteral("export.txt"));
        QElapsedTimer timer;
        timer.start();
        Write_result result = Graph_text_file::write(text_path, graphs);
        report("text", points, text_path, timer.nsecsElapsed() / 1e9);
        if (!result.ok)
            std::printf("  failed: %s\n", qPrintable(result.error));
        QFile::remove(text_path);

        const QString csv_path = dir.filePath(QStringLiteral("export.csv"));
        timer.start();
        result = Graph_csv_file::write(csv_path, graphs);
        report("csv", points, csv_path, timer.nsecsElapsed() / 1e9);
        if (!result.ok)
            std::printf("  failed: %s\n", qPrintable(result.error));
        QFile::remove(csv_path);
    }
    return 0;
}
