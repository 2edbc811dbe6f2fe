// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/time_source.h"

// Takes intervals from a timer started at construction and calendar time from the system's local
// clock.
System_time_source::System_time_source()
{
    elapsed.start();
}

qint64 System_time_source::monotonic_ns() const
{
    return elapsed.nsecsElapsed();
}

QDateTime System_time_source::wall_time() const
{
    return QDateTime::currentDateTime();
}
