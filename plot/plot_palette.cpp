// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/plot_palette.h"

#include <qcustomplot.h>

#include <QEvent>

Plot_palette::Plot_palette(QCustomPlot *plot) : QObject(plot), plot(plot)
{
    plot->installEventFilter(this);
    apply();
}

void Plot_palette::apply()
{
    const QPalette &palette = plot->palette();
    const QColor base = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    // Between the background and the text, so that the grid stays behind the traces.
    QColor grid = palette.color(QPalette::Mid);
    if (qAbs(grid.lightness() - base.lightness()) < 40)
        grid = base.lightness() < 128 ? base.lighter(250) : base.darker(130);
    plot->setBackground(base);
    for (QCPAxis *axis : plot->axisRect()->axes()) {
        axis->setBasePen(QPen(text, 0));
        axis->setTickPen(QPen(text, 0));
        axis->setSubTickPen(QPen(text, 0));
        axis->setTickLabelColor(text);
        axis->setLabelColor(text);
        axis->grid()->setPen(QPen(grid, 0, Qt::DotLine));
        axis->grid()->setSubGridPen(QPen(grid, 0, Qt::DotLine));
        axis->grid()->setZeroLinePen(QPen(grid, 0, Qt::SolidLine));
    }
    plot->legend->setBrush(base);
    plot->legend->setBorderPen(QPen(text, 0));
    plot->legend->setTextColor(text);
    for (int i = 0; i < plot->legend->itemCount(); ++i)
        if (QCPAbstractLegendItem *item = plot->legend->item(i))
            item->setTextColor(text);
}

bool Plot_palette::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == plot && event->type() == QEvent::PaletteChange) {
        apply();
        plot->replot(QCustomPlot::rpQueuedReplot);
    }
    return QObject::eventFilter(watched, event);
}
