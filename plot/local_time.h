// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

// Local date and time of many seconds since the epoch, for export files. Asking the system for
// the local time of every row is slow (each lookup checks the zone files), so the offset from
// UTC is asked once per hour-long window and only searched for when a window holds a change
// of offset. The results are those of QDateTime's own local time.
class Local_time
{
public:
    struct Civil
    {
        int year;
        int month; // 1 to 12
        int day; // 1 to 31
        int weekday; // 1 Monday to 7 Sunday
        int hour;
        int minute;
        int second;
    };

    // Seconds east of UTC at the given second.
    int offset_at(qint64 seconds);
    // The local civil time of the given second; false where it lies outside the years
    // 1000 to 9999, which the fast path does not format.
    bool civil_at(qint64 seconds, Civil *civil);

    // "Tue Nov 14 23:13:20 2023": English names whatever the locale.
    QString text_date(qint64 seconds);
    // "2023-11-14T23:13:20", the local ISO 8601 form without fraction and offset.
    QString iso_date(qint64 seconds);

private:
    static int system_offset(qint64 seconds);

    static constexpr qint64 window = 3600;
    qint64 known_from = 1;
    qint64 known_to = 0; // an empty interval until the first lookup
    int known_offset = 0;
};
