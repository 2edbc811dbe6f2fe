// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/head_model.h"

#include <QRegularExpression>

namespace Head_model {

const QStringList &names()
{
    static const QStringList list = {QStringLiteral("HX-100"), QStringLiteral("HX-150"),
        QStringLiteral("HX-200"), QStringLiteral("HX-300"), QStringLiteral("HX-400"),
        QStringLiteral("HX-600"), QStringLiteral("HX-1000")};
    return list;
}

QString modelPrefix(int code)
{
    // The two small heads carry the -C XC variant, the others the X one.
    if (code < 0 || code >= names().size())
        return QString();
    return names().at(code) + (code <= 1 ? QStringLiteral("-C XC ") : QStringLiteral(" X "));
}

Reading parse(const QString &dcct_model)
{
    static const QRegularExpression whole_number(QStringLiteral("^[+-]?[0-9]+$"));
    Reading reading;
    const QString code = dcct_model.section(QLatin1Char(' '), 0, 0);
    if (whole_number.match(code).hasMatch()) {
        // A number too large for any code is unknown, not the first model.
        bool fits = false;
        const int value = code.toInt(&fits);
        reading.code = fits ? value : Reading::unknown;
    }
    // The serial may hold blanks of its own ("SN 1234").
    reading.serial = dcct_model.section(QLatin1Char(' '), 1);
    return reading;
}

} // namespace Head_model
