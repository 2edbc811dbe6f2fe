#include "plot_interaction.h"

#include <qcustomplot.h>

Plot_interaction::Plot_interaction(
    QCustomPlot *plot, std::function<double()> start_time, QWidget *window)
    : QObject(window), plot(plot), start_time(std::move(start_time)), window(window)
{ }

Plot_interaction::~Plot_interaction() = default;

void Plot_interaction::onXRangeChanged(const QCPRange &) { }
void Plot_interaction::onYRangeChanged(const QCPRange &) { }
void Plot_interaction::selectionChanged() { }
void Plot_interaction::mousePress() { }
void Plot_interaction::mouseWheel() { }
void Plot_interaction::contextMenuRequest(QPoint) { }
void Plot_interaction::moveLegend() { }
void Plot_interaction::interpolate() { }
void Plot_interaction::save_to_file() { }
void Plot_interaction::auto_scale_xAxis() { }
void Plot_interaction::auto_scale_yAxis() { }
void Plot_interaction::auto_scale_yAxis2() { }
