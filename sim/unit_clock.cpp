// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/unit_clock.h"

#include "sim/time_source.h"

#include <QRegularExpression>

// Keeps the unit's calendar time as a millisecond offset from the wall time of the time source,
// which must outlive it. Readers add the offset to the present wall time; the setters check their
// text, combine the new half with the other half of now(), and let set() work out a new offset.
Unit_clock::Unit_clock(const Time_source &time) : time(time) { }

QDateTime Unit_clock::now() const
{
    return time.wall_time().addMSecs(offset_ms);
}

QByteArray Unit_clock::date_text() const
{
    return now().date().toString(QStringLiteral("dd.MM.yyyy")).toLatin1();
}

QByteArray Unit_clock::time_text() const
{
    return now().time().toString(QStringLiteral("HH.mm.ss")).toLatin1();
}

bool Unit_clock::set_date(const QByteArray &text)
{
    static const QRegularExpression format(
        QStringLiteral("^(\\d\\d)\\.(\\d\\d)\\.(\\d\\d\\d\\d)$"));
    const auto match = format.match(QString::fromLatin1(text));
    if (!match.hasMatch())
        return false;
    const QDate date(
        match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
    // The pattern lets 31.02.2024 through; only this check refuses it, and the offset is then left
    // as it was.
    if (!date.isValid())
        return false;
    set(QDateTime(date, now().time()));
    return true;
}

bool Unit_clock::set_time(const QByteArray &text)
{
    static const QRegularExpression format(QStringLiteral("^(\\d\\d)\\.(\\d\\d)\\.(\\d\\d)$"));
    const auto match = format.match(QString::fromLatin1(text));
    if (!match.hasMatch())
        return false;
    const QTime clock_time(
        match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    if (!clock_time.isValid())
        return false;
    set(QDateTime(now().date(), clock_time));
    return true;
}

void Unit_clock::set(const QDateTime &unit_now)
{
    // With the host at 12:00:00 and the unit set to 12:05:00 the offset becomes 300000.
    offset_ms = time.wall_time().msecsTo(unit_now);
}
