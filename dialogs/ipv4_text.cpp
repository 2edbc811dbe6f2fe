// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/ipv4_text.h"

#include "dialogs/ipv4_validator.h"

#include <QRegularExpressionValidator>

#include <memory>

namespace Ipv4_text {

// Checks finished text, not typing: address_problem accepts only a full match of the shared
// validator, and mask_problem runs it first, so its arithmetic sees four numbers of 0 to 255.
QString address_problem(const QString &text)
{
    static const std::unique_ptr<QRegularExpressionValidator> complete(
        make_ipv4_validator(nullptr));
    if (text.isEmpty())
        return QStringLiteral("is empty");
    QString copy = text;
    int position = 0;
    if (complete->validate(copy, position) != QValidator::Acceptable)
        return QStringLiteral("is not a complete IPv4 address (four numbers 0-255 separated by "
                              "points)");
    return QString();
}

QString mask_problem(const QString &text)
{
    const QString problem = address_problem(text);
    if (!problem.isEmpty())
        return problem;
    quint32 bits = 0;
    for (const QString &part : text.split(QLatin1Char('.')))
        bits = (bits << 8) | part.toUInt();
    // Contiguous ones from the top: the complement plus one is a power of two.
    const quint32 host = ~bits;
    if ((host & (host + 1)) != 0)
        return QStringLiteral("is not a subnet mask (its ones must come first, as in "
                              "255.255.255.0)");
    return QString();
}

} // namespace Ipv4_text
