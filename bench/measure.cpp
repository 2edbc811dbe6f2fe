// SPDX-License-Identifier: GPL-3.0-or-later
// What measuring on the plot costs: the statistics of the range in view with 10 k, 1 M and
// 100 M points in it (against a plain pass over the same points, the anchor), and one step of a
// time-cursor drag with 50 M points in view, the readout beside the plot included. Run it under a
// display, e.g.
//   xvfb-run -a -s "-screen 0 1600x1200x24" build/bench/measure

#include "plot/measure_panel.h"
#include "plot/measure_tools.h"
#include "plot/range_statistics.h"
#include "plot/summary_graph.h"
#include "plot/time_cursors.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QTextStream>
#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

template<typename Work>
double median_ms(int passes, Work work)
{
    std::vector<double> times;
    for (int i = 0; i < passes; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return median(times);
}

// A trace of count points at 100 kHz with a 50 Hz ripple on a large reading.
void fill(Summary_graph *graph, qint64 count, double t0)
{
    graph->set_point_capacity(int(count));
    constexpr int batch = 8192;
    std::vector<double> keys(batch), values(batch);
    for (qint64 done = 0; done < count;) {
        const int n = int(std::min<qint64>(batch, count - done));
        for (int i = 0; i < n; ++i, ++done) {
            keys[size_t(i)] = t0 + double(done) * 1e-5;
            values[size_t(i)] = 100.0 + 0.01 * std::sin(double(done) * 2e-5 * M_PI * 50.0)
                + 1e-4 * double(done % 7);
        }
        graph->append(keys.data(), values.data(), n);
    }
}

double plain_pass(const QCPGraphDataContainer &data)
{
    double sum = 0.0, squares = 0.0, low = std::numeric_limits<double>::infinity(), high = -low;
    for (auto point = data.constBegin(); point != data.constEnd(); ++point) {
        sum += point->value;
        squares += point->value * point->value;
        low = std::min(low, point->value);
        high = std::max(high, point->value);
    }
    return sum + squares + low + high;
}

void statistics_in_view(QTextStream &out)
{
    constexpr double t0 = 1.7e9;
    double first_ms = 0.0;
    for (qint64 count : {qint64(10'000), qint64(1'000'000), qint64(100'000'000)}) {
        QCustomPlot plot;
        auto *graph = new Summary_graph(plot.xAxis, plot.yAxis);
        fill(graph, count, t0);
        // The view ends a few samples inside both ends, so that neither end falls on a block's
        // edge.
        const double from = t0 + 37e-5;
        const double to = t0 + double(count - 41) * 1e-5;
        volatile double sink = 0.0;
        const double ms = median_ms(51, [&] { sink = sink + statistics_of(graph, from, to).mean; });
        const double plain_ms = median_ms(
            count > 10'000'000 ? 3 : 21, [&] { sink = sink + plain_pass(*graph->data()); });
        if (count == 10'000)
            first_ms = ms;
        out << QStringLiteral("statistics, %1 points in view: %2 ms (%3x the 10 k figure); a "
                              "plain pass %4 ms\n")
                   .arg(count)
                   .arg(ms, 0, 'f', 4)
                   .arg(ms / first_ms, 0, 'f', 2)
                   .arg(plain_ms, 0, 'f', 3);
        out.flush();
    }
}

void send_mouse(QWidget *widget, QEvent::Type type, QPointF at)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at.toPoint()),
        type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void cursor_drag(QTextStream &out)
{
    constexpr double t0 = 1.7e9;
    constexpr qint64 per_trace = 12'500'000;
    QWidget window;
    window.resize(1600, 600);
    auto *layout = new QHBoxLayout(&window);
    auto *plot = new QCustomPlot(&window);
    layout->addWidget(plot);
    plot->legend->setVisible(true);
    for (int t = 0; t < 4; ++t) {
        auto *graph = new Summary_graph(plot->xAxis, t == 0 ? plot->yAxis : plot->yAxis2);
        graph->setName(QStringLiteral("trace %1").arg(t));
        fill(graph, per_trace, t0);
    }
    plot->xAxis->setRange(t0, t0 + double(per_trace) * 1e-5);
    plot->yAxis->setRange(99, 101);
    plot->yAxis2->setRange(99, 101);
    Measure_tools tools(plot, &window);
    window.show();
    QApplication::processEvents();
    tools.cursors_action()->trigger();
    plot->replot();
    QApplication::processEvents();
    const double y = plot->axisRect()->center().y();
    double x = plot->xAxis->coordToPixel(tools.cursors()->position(Time_cursors::a));
    send_mouse(plot, QEvent::MouseButtonPress, {x, y});
    const double ms = median_ms(101, [&] {
        x += 3.0;
        send_mouse(plot, QEvent::MouseMove, {x, y});
        plot->repaint();
    });
    send_mouse(plot, QEvent::MouseButtonRelease, {x, y});
    const double replot_ms = median_ms(11, [&] { plot->replot(); });
    const double readout_ms = median_ms(101, [&] { tools.panel()->refresh(); });
    out << QStringLiteral("cursor drag step, 50 M points in view (4 traces), readout included: "
                          "%1 ms; the readout alone %2 ms; a full replot %3 ms\n")
               .arg(ms, 0, 'f', 3)
               .arg(readout_ms, 0, 'f', 3)
               .arg(replot_ms, 0, 'f', 3);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    statistics_in_view(out);
    cursor_drag(out);
    return 0;
}
