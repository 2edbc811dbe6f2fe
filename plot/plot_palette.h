// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QCustomPlot;

// Keeps the plot in the colours of the desktop's palette: background, axes, tick labels, grid
// and legend follow the plot widget's palette, also when the desktop changes it while the
// program runs.
class Plot_palette : public QObject
{
    Q_OBJECT

public:
    explicit Plot_palette(QCustomPlot *plot);
    void apply();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCustomPlot *plot;
};
