#pragma once

#include <QObject>
#include <QPoint>

#include <functional>

class QCPRange;
class QCustomPlot;
class QWidget;

// What the mouse and the context menu do on the live plot: axis limits, drag and zoom per
// selected axis, selection, legend placement, points or line, autoscale and export. It connects
// itself to the plot's signals.
class Plot_interaction : public QObject
{
    Q_OBJECT

public:
    // start_time gives the plot's time origin (seconds since the epoch) when it is needed;
    // menus and boxes open over window.
    Plot_interaction(QCustomPlot *plot, std::function<double()> start_time, QWidget *window);
    ~Plot_interaction() override;

public slots:
    void onXRangeChanged(const QCPRange &range);
    void onYRangeChanged(const QCPRange &range);
    void selectionChanged();
    void mousePress();
    void mouseWheel();
    void contextMenuRequest(QPoint pos);
    void moveLegend();
    void interpolate();
    void save_to_file();
    void auto_scale_xAxis();
    void auto_scale_yAxis();
    void auto_scale_yAxis2();

private:
    QCustomPlot *plot;
    std::function<double()> start_time;
    QWidget *window;
};
