// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/time_cursors.h"

#include "plot/mouse_position.h"

#include <qcustomplot.h>

#include <QKeyEvent>

#include <cmath>

namespace {
const char *const layer_name = "time_cursors";
const char *const labels[2] = {"A", "B"};
} // namespace

Time_cursors::Time_cursors(QCustomPlot *plot)
    : QObject(plot), plot(plot), focus_before(plot->focusPolicy())
{
    if (!plot->layer(layer_name))
        plot->addLayer(layer_name, plot->layer("main"), QCustomPlot::limAbove);
    layer = plot->layer(layer_name);
    // A buffer of its own costs every replot a clear and a composite of the whole plot (and
    // one more for the layers above it), so the layer takes one only while the cursors show.
    layer->setMode(QCPLayer::lmLogical);
    for (int which : {a, b}) {
        auto *line = new QCPItemStraightLine(plot);
        line->setLayer(layer);
        line->setSelectable(false);
        line->setVisible(false);
        line->setObjectName(QString::fromLatin1(labels[which]));
        QPen pen(plot->palette().color(QPalette::Highlight), 1.5,
            which == a ? Qt::SolidLine : Qt::DashLine);
        line->setPen(pen);
        for (QCPItemPosition *end : {line->point1, line->point2})
            end->setAxes(plot->xAxis, plot->yAxis);
        lines[which] = line;
    }
    plot->installEventFilter(this);
}

void Time_cursors::set_shown(bool shown)
{
    if (on == shown)
        return;
    on = shown;
    if (on) {
        focus_before = plot->focusPolicy();
        plot->setFocusPolicy(Qt::StrongFocus);
        const QCPRange view = plot->xAxis->range();
        if (!placed || (!view.contains(keys[a]) && !view.contains(keys[b])))
            place_in_view();
    } else {
        plot->setFocusPolicy(focus_before);
        dragging = -1;
    }
    for (const QPointer<QCPItemStraightLine> &line : lines)
        if (line)
            line->setVisible(on);
    layer->setMode(on ? QCPLayer::lmBuffered : QCPLayer::lmLogical);
    // The plot's buffers are laid out again for the layer's new mode.
    plot->replot();
    emit shown_changed(on);
    emit moved();
}

void Time_cursors::place_in_view()
{
    const QCPRange view = plot->xAxis->range();
    placed = true;
    set_position(a, view.lower + view.size() / 3.0);
    set_position(b, view.lower + 2.0 * view.size() / 3.0);
}

void Time_cursors::set_position(Which which, double key)
{
    if (!std::isfinite(key))
        return;
    keys[which] = key;
    placed = true;
    if (QCPItemStraightLine *line = lines[which]) {
        line->point1->setCoords(key, 0.0);
        line->point2->setCoords(key, 1.0);
    }
    if (on) {
        redraw();
        emit moved();
    }
}

void Time_cursors::step(int pixels)
{
    const double x = plot->xAxis->coordToPixel(keys[active_cursor]);
    set_position(active_cursor, plot->xAxis->pixelToCoord(std::round(x) + pixels));
}

void Time_cursors::redraw()
{
    // The traces' layer keeps its buffer: only the cursors are painted again.
    layer->replot();
}

int Time_cursors::cursor_near(double x) const
{
    int nearest = -1;
    double nearest_distance = grab_distance_px + 0.5;
    for (int which : {a, b}) {
        const double distance = std::abs(plot->xAxis->coordToPixel(keys[which]) - x);
        if (distance < nearest_distance) {
            nearest = which;
            nearest_distance = distance;
        }
    }
    return nearest;
}

bool Time_cursors::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != plot || !on)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton || !plot->axisRect()->rect().contains(mouse->pos()))
            break;
        const int which = cursor_near(mouse_position(mouse).x());
        if (which < 0)
            break;
        // Taken from the plot: the press neither drags the axes nor selects a trace.
        dragging = which;
        active_cursor = Which(which);
        plot->setFocus(Qt::MouseFocusReason);
        plot->setCursor(Qt::SizeHorCursor);
        return true;
    }
    case QEvent::MouseMove:
        if (dragging < 0)
            break;
        set_position(Which(dragging),
            plot->xAxis->pixelToCoord(mouse_position(static_cast<QMouseEvent *>(event)).x()));
        return true;
    case QEvent::MouseButtonRelease:
        if (dragging < 0 || static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
            break;
        dragging = -1;
        plot->unsetCursor();
        return true;
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        const int pixels = key->modifiers().testFlag(Qt::ShiftModifier) ? 10 : 1;
        switch (key->key()) {
        case Qt::Key_Left:
            step(-pixels);
            return true;
        case Qt::Key_Right:
            step(pixels);
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
            active_cursor = active_cursor == a ? b : a;
            return true;
        default:
            break;
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
