// SPDX-License-Identifier: GPL-3.0-or-later
// Times the graph text file and CSV exports of two traces of 2 M and 20 M points (a unit at
// 100 kHz for 20 s and 200 s) with TZ unset, the case in which every local-time lookup of
// the system reads the zone files. Beside each export it times a minimal writer of the same
// bytes (std::to_chars into a buffer, one write() per block, the local time looked up once per
// second, fsync at the end) and prints the ratio. Optional arguments give other point counts.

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

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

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

// The floor: the same bytes with nothing but the formatting and the writes.
class Minimal_writer
{
public:
    explicit Minimal_writer(const QString &path)
        : fd(::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644))
    {
        buffer.reserve(block + 256);
    }
    ~Minimal_writer()
    {
        if (fd >= 0)
            ::close(fd);
    }
    void text(const char *bytes, size_t size) { buffer.append(bytes, size); }
    void number(double value, std::chars_format format, int precision = -1)
    {
        char out[64];
        const char *end = precision < 0
            ? std::to_chars(out, out + 64, value, format).ptr
            : std::to_chars(out, out + 64, value, format, precision).ptr;
        buffer.append(out, size_t(end - out));
    }
    void line_done()
    {
        if (buffer.size() >= block)
            write_out();
    }
    bool finish()
    {
        write_out();
        return ok && ::fsync(fd) == 0;
    }

private:
    void write_out()
    {
        ok = ok && ::write(fd, buffer.data(), buffer.size()) == ssize_t(buffer.size());
        buffer.clear();
    }
    static constexpr size_t block = 1 << 20;
    int fd;
    std::string buffer;
    bool ok = fd >= 0;
};

// Local time texts, looked up once per second.
struct Second_texts
{
    long long second = -1;
    char text[32] {};
    size_t size = 0;
    char iso[40] {};
    size_t iso_size = 0;
    void at(long long whole)
    {
        if (whole == second)
            return;
        second = whole;
        const std::time_t t = std::time_t(whole);
        std::tm local {};
        ::localtime_r(&t, &local);
        size = std::strftime(text, sizeof text, "%a %b ", &local);
        size += size_t(std::snprintf(text + size, sizeof text - size, "%d", local.tm_mday));
        size += std::strftime(text + size, sizeof text - size, " %H:%M:%S %Y", &local);
        iso_size = std::strftime(iso, sizeof iso, "%Y-%m-%dT%H:%M:%S.", &local);
    }
    void offset(char *out) const
    {
        const std::time_t t = std::time_t(second);
        std::tm local {};
        ::localtime_r(&t, &local);
        const int minutes = int(std::labs(local.tm_gmtoff) / 60) % (100 * 60);
        std::snprintf(
            out, 16, "%c%02d:%02d", local.tm_gmtoff < 0 ? '-' : '+', minutes / 60, minutes % 60);
    }
};

double minimal_text(const QString &path, const Graph_snapshot &graphs)
{
    QElapsedTimer timer;
    timer.start();
    Minimal_writer out(path);
    const std::string header = "Line-4\tLine-4 Head.T\t\n\r";
    out.text(header.data(), header.size());
    Second_texts texts;
    for (int k = 0; k < graphs.first().size(); ++k) {
        texts.at((long long)std::trunc(graphs.first().key(k)));
        out.text(texts.text, texts.size);
        for (const Graph_points &graph : graphs) {
            out.text("\t", 1);
            out.number(graph.value(k), std::chars_format::general, 6);
        }
        out.text("\n\r", 2);
        out.line_done();
    }
    out.finish();
    return timer.nsecsElapsed() / 1e9;
}

double minimal_csv(const QString &path, const Graph_snapshot &graphs)
{
    QElapsedTimer timer;
    timer.start();
    Minimal_writer out(path);
    const std::string header = "time,seconds since epoch,Line-4,Line-4 Head.T\n";
    out.text(header.data(), header.size());
    Second_texts texts;
    char offset[16] {};
    for (int k = 0; k < graphs.first().size(); ++k) {
        const double key = graphs.first().key(k);
        const double whole = std::floor(key);
        long long micro = std::llround((key - whole) * 1e6);
        const long long second = (long long)whole + (micro == 1000000 ? 1 : 0);
        micro = micro == 1000000 ? 0 : micro;
        if (second != texts.second) {
            texts.at(second);
            texts.offset(offset);
        }
        out.text(texts.iso, texts.iso_size);
        char digits[8];
        std::snprintf(digits, sizeof digits, "%06lld", micro);
        out.text(digits, 6);
        out.text(offset, 6);
        out.text(",", 1);
        out.number(key, std::chars_format::fixed);
        for (const Graph_points &graph : graphs) {
            out.text(",", 1);
            out.number(graph.value(k), std::chars_format::general);
        }
        out.text("\n", 1);
        out.line_done();
    }
    out.finish();
    return timer.nsecsElapsed() / 1e9;
}

bool same_bytes(const QString &a, const QString &b)
{
    QFile first(a);
    QFile second(b);
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly)
        || first.size() != second.size())
        return false;
    while (!first.atEnd()) {
        if (first.read(1 << 20) != second.read(1 << 20))
            return false;
    }
    return true;
}

void report_floor(const char *format, const QString &path, const QString &floor_path,
    double program, double floor)
{
    std::printf("%-6s minimal writer             %8.2f s  program / minimal %.2fx  (%s)\n", format,
        floor, program / floor, same_bytes(path, floor_path) ? "same bytes" : "bytes differ");
    std::fflush(stdout);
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
        const double text_seconds = timer.nsecsElapsed() / 1e9;
        report("text", points, text_path, text_seconds);
        if (!result.ok)
            std::printf("  failed: %s\n", qPrintable(result.error));
        const QString text_floor = dir.filePath(QStringLiteral("minimal.txt"));
        report_floor("text", text_path, text_floor, text_seconds, minimal_text(text_floor, graphs));
        QFile::remove(text_path);
        QFile::remove(text_floor);

        const QString csv_path = dir.filePath(QStringLiteral("export.csv"));
        timer.start();
        result = Graph_csv_file::write(csv_path, graphs);
        const double csv_seconds = timer.nsecsElapsed() / 1e9;
        report("csv", points, csv_path, csv_seconds);
        if (!result.ok)
            std::printf("  failed: %s\n", qPrintable(result.error));
        const QString csv_floor = dir.filePath(QStringLiteral("minimal.csv"));
        report_floor("csv", csv_path, csv_floor, csv_seconds, minimal_csv(csv_floor, graphs));
        QFile::remove(csv_path);
        QFile::remove(csv_floor);
    }
    return 0;
}
