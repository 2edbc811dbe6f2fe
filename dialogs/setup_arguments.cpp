// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/setup_arguments.h"

namespace Setup_arguments {

// Turns dialog values into command argument texts, each function on its own and without shared
// state. Numbers go through QString::number, which ignores the locale; shown_number() starts from
// fixed_number() and trims the result.
QString general_number(double value)
{
    return QString::number(value, 'g', 6);
}

QString fixed_number(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

QString shown_number(double value, int decimals)
{
    QString text = fixed_number(value, decimals);
    // Without a point the zeros are part of the number: 100 with no decimals must not become 1.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // A small negative value can round to zero: -0.0001 with three decimals becomes "-0.000", then
    // "-0", and is sent as "0".
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

QString date_text(const QDate &date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

QString time_text(const QTime &time)
{
    return time.toString(QStringLiteral("HH.mm.ss"));
}

QString channel_set(bool head, bool external, bool adc)
{
    QString text;
    for (bool on : {head, external, adc})
        text += on ? QLatin1Char('1') : QLatin1Char('0');
    return text;
}

QString trigger_mode(bool enabled, bool use_external)
{
    if (!enabled)
        return QStringLiteral("OFF");
    return use_external ? QStringLiteral("IN") : QStringLiteral("OUT");
}

QString on_off(bool on)
{
    return on ? QStringLiteral("ON") : QStringLiteral("OFF");
}

QString head_model(int code, const QString &serial)
{
    return QString::number(code) + QLatin1Char(' ') + serial;
}

} // namespace Setup_arguments
