// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/command.h"

#include <QVector>

// The counters of the sample lines a command filed, in arrival order.
inline QVector<double> filed_counters(const Command &command)
{
    QVector<double> counters;
    for (const quint64 counter : command.stream().counter)
        counters.append(double(counter));
    return counters;
}
