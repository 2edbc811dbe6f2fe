#pragma once

#include "plot_interaction.h"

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
        plot = new QCustomPlot(&window);
        plot->setObjectName(QStringLiteral("customPlot"));
        layout->addWidget(plot);
        configure();
        interaction = new Plot_interaction(
            plot, [this] { return start_time; }, &window);
    }

    bool show()
    {
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return false;
        plot->replot();
        return true;
    }

    // A row's graphs, hidden and out of the legend, in the order current, external, head, ADC.
    Row add_row()
    {
        QPen pen;
        pen.setColor(QColor(40, 90, 160));
        pen.setWidthF(1.5);
        Row row;
        row.current = add_graph(plot->yAxis, pen);
        pen.setStyle(Qt::DashLine);
        row.ext = add_graph(plot->yAxis2, pen);
        pen.setStyle(Qt::DashDotLine);
        row.head = add_graph(plot->yAxis2, pen);
        pen.setStyle(Qt::DashDotDotLine);
        row.adc = add_graph(plot->yAxis2, pen);
        plot->replot();
        return row;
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
    QCustomPlot *plot;
    Plot_interaction *interaction;
    double start_time = 0.0;

private:
    void configure()
    {
        plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom | QCP::iMultiSelect
            | QCP::iSelectPlottables | QCP::iSelectAxes | QCP::iSelectLegend);
        plot->setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
        QSharedPointer<QCPAxisTickerDateTime> ticker(new QCPAxisTickerDateTime);
        ticker->setDateTimeFormat(QStringLiteral("hh:mm:ss"));
        plot->xAxis->setTicker(ticker);
        plot->yAxis2->setVisible(true);
        plot->xAxis->setRange(0, 60);
        plot->yAxis->setRange(-350, 350);
        plot->yAxis2->setRange(0, 85);
        plot->xAxis->setLabel(QStringLiteral("Time [hh:mm:ss]"));
        plot->yAxis->setLabel(QStringLiteral("Current [A]"));
        plot->yAxis2->setLabel(QStringLiteral("Temperature °C"));
        plot->legend->setVisible(true);
        QFont font = window.font();
        font.setPointSize(10);
        plot->legend->setFont(font);
        plot->legend->setSelectedFont(font);
        plot->legend->setSelectableParts(QCPLegend::spItems);
        plot->setContextMenuPolicy(Qt::CustomContextMenu);
    }

    QCPGraph *add_graph(QCPAxis *value_axis, const QPen &pen)
    {
        QCPGraph *graph = plot->addGraph(plot->xAxis, value_axis);
        graph->setPen(pen);
        graph->setVisible(false);
        graph->removeFromLegend();
        return graph;
    }

    static void show_graph(QCPGraph *graph, const QString &name)
    {
        graph->setName(name);
        graph->setVisible(true);
        graph->addToLegend();
    }
};
