// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "plot/live_plot.h"
#include "plot/plot_interaction.h"
#include "plot/plot_settings.h"
#include "plot/summary_graph.h"
#include "tests/support/event_waits.h"

#include <QStatusBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <qcustomplot.h>

#include <memory>

// A window with the live plot configured as the main window configures it, rows of four
// graphs as the main window adds them, and the interaction on top.
class Live_plot_fixture
{
public:
    struct Row
    {
        QCPGraph *current;
        QCPGraph *ext;
        QCPGraph *head;
        QCPGraph *adc;
    };

    // A fixed, whole-second time origin: Tue Nov 14 22:13:20 2023 UTC.
    static constexpr double origin = 1700000000.0;

    Live_plot_fixture()
    {
        window.resize(1000, 600);
        auto *layout = new QVBoxLayout(&window);
        plot->setObjectName(QStringLiteral("customPlot"));
        layout->addWidget(plot);
        live_plot.setup_plot();
        interaction = new Plot_interaction(
            plot, [this] { return start_time; }, &window);
        QObject::connect(interaction, &Plot_interaction::follow_current_changed, &live_plot,
            &Live_plot::set_follow_current);
    }

    bool show()
    {
        window.show();
        if (!QTest::qWaitForWindowExposed(&window, Event_wait::ms))
            return false;
        plot->replot();
        return true;
    }

    // A row's graphs as the main window adds them: hidden, out of the legend, in the order
    // current, external, head, ADC.
    Row add_row()
    {
        const Unit_graphs graphs = live_plot.add_unit_graphs();
        return {graphs.current, graphs.ext_temp, graphs.head_temp, graphs.adc_temp};
    }

    // The row's trace as a started acquisition shows it: named, visible and in the legend.
    void start_trace(const Row &row, const QString &name, quint32 acq_type)
    {
        show_graph(row.current, name);
        if (acq_type & 4)
            show_graph(row.head, name + " Head.T");
        if (acq_type & 2)
            show_graph(row.ext, name + " Ext.T");
        if (acq_type & 1)
            show_graph(row.adc, name + " ADC T");
        plot->replot();
    }

    // The view of a trace started now: [start_time, start_time + 60].
    void start_view()
    {
        start_time = origin;
        plot->xAxis->setRange(origin, origin + 60);
        plot->replot();
    }

    QPoint pixel(const QCPGraph *graph, double key, double value) const
    {
        return QPointF(graph->keyAxis()->coordToPixel(key), graph->valueAxis()->coordToPixel(value))
            .toPoint();
    }

    // A point on the axis where a click hits the given part, searched outward from the rect.
    QPoint point_on(QCPAxis *axis, QCPAxis::SelectablePart part) const
    {
        const QRect rect = plot->axisRect()->rect();
        for (int distance = 0; distance < 80; ++distance) {
            QPoint point;
            switch (axis->axisType()) {
            case QCPAxis::atLeft:
                point = QPoint(rect.left() - distance, rect.center().y());
                break;
            case QCPAxis::atRight:
                point = QPoint(rect.right() + distance, rect.center().y());
                break;
            default:
                point = QPoint(rect.center().x(), rect.bottom() + distance);
            }
            if (axis->getPartAt(point) == part)
                return point;
        }
        return {};
    }

    QPoint centre() const { return plot->axisRect()->rect().center(); }

    QWidget window;
    QCustomPlot *plot = new QCustomPlot(&window);
    QStatusBar status_bar;
    Live_plot live_plot {plot, &status_bar, 64 * Plot_settings::mebibyte};
    Plot_interaction *interaction;
    double start_time = 0.0;

private:
    static void show_graph(QCPGraph *graph, const QString &name)
    {
        graph->setName(name);
        graph->setVisible(true);
        graph->addToLegend();
    }
};
