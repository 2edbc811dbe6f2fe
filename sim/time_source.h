// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QElapsedTimer>

// Where a unit takes its time from. The simulator runs on the system clocks;
// tests substitute a clock they move by hand so timing never decides a result.
class Time_source
{
public:
    virtual ~Time_source() = default;
    // Monotonic nanoseconds since an arbitrary start.
    virtual qint64 monotonic_ns() const = 0;
    virtual QDateTime wall_time() const = 0;
};

class System_time_source : public Time_source
{
public:
    System_time_source();
    qint64 monotonic_ns() const override;
    QDateTime wall_time() const override;

private:
    QElapsedTimer elapsed;
};
