// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMouseEvent>

// Where a mouse event happened in its widget, to a fraction of a pixel on a scaled screen. Qt 5
// and Qt 6 name it differently.
inline QPointF mouse_position(const QMouseEvent *event)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return event->position();
#else
    return event->localPos();
#endif
}
