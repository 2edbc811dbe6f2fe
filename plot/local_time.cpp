// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/local_time.h"

#include <QDateTime>
#include <QLocale>

namespace {

// Indexed by weekday - 1, so Monday must come first. Fixed English names keep the text independent
// of the locale.
const char *const day_names[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
const char *const month_names[]
    = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Rounds towards minus infinity, where C++ division rounds towards zero: floor_div(-1, 3600) is
// -1, not 0. Times before 1970 thus land in the right window and day.
qint64 floor_div(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Days since 1970-01-01 to a proleptic Gregorian date (H. Hinnant's civil_from_days).
void civil_from_days(qint64 days, int *year, int *month, int *day)
{
    // Counts from 1 March of year 0, which puts a leap day at the end of its year. Day 0 becomes
    // 719468: era 4, day 135080 of it, year 369, day 306 of that year, month index 10, hence 1
    // January 1970.
    days += 719468;
    const qint64 era = floor_div(days, 146097);
    const qint64 doe = days - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    *day = int(doy - (153 * mp + 2) / 5 + 1);
    *month = int(mp < 10 ? mp + 3 : mp - 9);
    *year = int(yoe + era * 400 + (*month <= 2));
}

// Expects 0 to 99; a larger number would give a character that is not a digit.
void append_two_digits(QString &text, int number)
{
    text += QLatin1Char(char('0' + number / 10));
    text += QLatin1Char(char('0' + number % 10));
}

} // namespace

int Local_time::system_offset(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds).offsetFromUtc();
}

// Answers from the remembered interval when it can, so rows in time order rarely reach the system.
// Each miss overwrites that interval, so threads must not share an object without a lock.
int Local_time::offset_at(qint64 seconds)
{
    if (seconds >= known_from && seconds <= known_to)
        return known_offset;
    // A second of 7250 gives the window 7200 to 10799.
    const qint64 from = floor_div(seconds, window) * window;
    const qint64 to = from + window - 1;
    const int first = system_offset(from);
    const int last = system_offset(to);
    // Equal offsets at both ends are taken to hold for the whole window.
    if (first == last) {
        known_from = from;
        known_to = to;
        known_offset = first;
        return first;
    }
    // The offset changes inside the window: find the first second of the new offset.
    qint64 low = from; // has the first offset
    qint64 high = to; // has the last one
    // Low keeps the first offset and high a different one, so the loop ends with the two seconds
    // around the change, after at most 12 halvings.
    while (high - low > 1) {
        const qint64 middle = low + (high - low) / 2;
        if (system_offset(middle) == first)
            low = middle;
        else
            high = middle;
    }
    // Only the side of the change that holds the given second is remembered; the other side needs
    // its own search.
    if (seconds < high) {
        known_from = from;
        known_to = low;
        known_offset = first;
    } else {
        known_from = high;
        known_to = to;
        known_offset = last;
    }
    return known_offset;
}

// On false the year, month and day have been written already but the other fields have not, so
// callers must not use the result.
bool Local_time::civil_at(qint64 seconds, Civil *civil)
{
    const qint64 local = seconds + offset_at(seconds);
    const qint64 days = floor_div(local, 86400);
    // Floor division keeps this within 0 to 86399 for times before 1970 too.
    const qint64 in_day = local - days * 86400;
    civil_from_days(days, &civil->year, &civil->month, &civil->day);
    if (civil->year < 1000 || civil->year > 9999)
        return false;
    // 1970-01-01 was a Thursday.
    civil->weekday = int((days % 7 + 7 + 3) % 7) + 1;
    civil->hour = int(in_day / 3600);
    civil->minute = int(in_day / 60 % 60);
    civil->second = int(in_day % 60);
    return true;
}

QString Local_time::text_date(qint64 seconds)
{
    Civil c {};
    // Years without exactly four digits are left to Qt, which is slower but covers them.
    if (!civil_at(seconds, &c)) {
        return QLocale::c().toString(
            QDateTime::fromSecsSinceEpoch(seconds), QStringLiteral("ddd MMM d HH:mm:ss yyyy"));
    }
    QString text;
    text.reserve(24);
    text += QLatin1String(day_names[c.weekday - 1]);
    text += QLatin1Char(' ');
    text += QLatin1String(month_names[c.month - 1]);
    text += QLatin1Char(' ');
    // The day has no leading zero, unlike the time fields.
    text += QString::number(c.day);
    text += QLatin1Char(' ');
    append_two_digits(text, c.hour);
    text += QLatin1Char(':');
    append_two_digits(text, c.minute);
    text += QLatin1Char(':');
    append_two_digits(text, c.second);
    text += QLatin1Char(' ');
    text += QString::number(c.year);
    return text;
}

QString Local_time::iso_date(qint64 seconds)
{
    Civil c {};
    if (!civil_at(seconds, &c)) {
        return QLocale::c().toString(
            QDateTime::fromSecsSinceEpoch(seconds), QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
    }
    QString text;
    text.reserve(19);
    text += QString::number(c.year);
    text += QLatin1Char('-');
    append_two_digits(text, c.month);
    text += QLatin1Char('-');
    append_two_digits(text, c.day);
    text += QLatin1Char('T');
    append_two_digits(text, c.hour);
    text += QLatin1Char(':');
    append_two_digits(text, c.minute);
    text += QLatin1Char(':');
    append_two_digits(text, c.second);
    return text;
}
