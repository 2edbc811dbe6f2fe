// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

// The trigger wire shared by the units of one simulator: a unit in trigger-out
// mode pulls it when its acquisition starts, and every unit waiting in
// trigger-in mode starts at that very moment.
class Trigger_line : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    void pull(qint64 start_ns) { emit pulled(start_ns); }

signals:
    void pulled(qint64 start_ns);
};
