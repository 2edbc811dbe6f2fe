// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>

class QCPItemStraightLine;
class QCPLayer;
class QCustomPlot;

// Two vertical time cursors, A and B, on the plot. The mouse drags the one it presses near; the
// arrow keys move the one used last (Up and Down choose the other). They are drawn on a layer of
// their own, so that moving them redraws them and not the traces below.
class Time_cursors : public QObject
{
    Q_OBJECT

public:
    enum Which { a = 0, b = 1 };

    explicit Time_cursors(QCustomPlot *plot);

    bool shown() const { return on; }
    // Shown for the first time, or with both out of the view, they go to a third and two thirds
    // of the time axis.
    void set_shown(bool shown);
    double position(Which which) const { return keys[which]; }
    void set_position(Which which, double key);
    Which active() const { return active_cursor; }
    void set_active(Which which) { active_cursor = which; }
    // Moves the active cursor by a number of pixel columns.
    void step(int pixels);

    // How far from a cursor a press still takes it, in pixels.
    static constexpr int grab_distance_px = 5;

signals:
    void shown_changed(bool shown);
    void moved();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The cursor whose line lies within the grab distance of pixel column x, nearest first.
    int cursor_near(double x) const;
    void place_in_view();
    void redraw();

    QCustomPlot *plot;
    QCPLayer *layer;
    QPointer<QCPItemStraightLine> lines[2];
    double keys[2] = {0.0, 0.0};
    bool on = false;
    bool placed = false;
    Which active_cursor = a;
    int dragging = -1;
    Qt::FocusPolicy focus_before;
};
