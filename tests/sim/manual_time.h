// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sim/time_source.h"

// A clock the test moves by hand: both the monotonic and the calendar time
// advance together, and only when told to.
class Manual_time : public Time_source
{
public:
    qint64 monotonic_ns() const override { return ns; }
    QDateTime wall_time() const override { return start_wall.addMSecs(ns / 1000000); }

    void advance_ms(qint64 ms) { ns += ms * 1000000; }

private:
    qint64 ns = 5'000'000'000;
    QDateTime start_wall = QDateTime(QDate(2025, 3, 14), QTime(9, 59, 55));
};
