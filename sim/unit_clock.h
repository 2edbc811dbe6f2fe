// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDateTime>

class Time_source;

// The unit's calendar clock: set in whole seconds by the operator, running on
// from there in step with the host clock.
class Unit_clock
{
public:
    explicit Unit_clock(const Time_source &time);

    QDateTime now() const;
    QByteArray date_text() const; // DD.MM.YYYY
    QByteArray time_text() const; // HH.MM.SS
    // Both refuse anything but the exact format of the matching query.
    bool set_date(const QByteArray &text);
    bool set_time(const QByteArray &text);

private:
    void set(const QDateTime &unit_now);

    const Time_source &time;
    qint64 offset_ms = 0;
};
