// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/ipv4_validator.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>

// Repeats one octet pattern between literal dots; the group keeps its alternatives together. The
// validator rates "10.1." as intermediate and "256" as invalid, and parent owns it.
QRegularExpressionValidator *make_ipv4_validator(QObject *parent)
{
    const QString octet = QStringLiteral("(?:[0-1]?[0-9]?[0-9]|2[0-4][0-9]|25[0-5])");
    const QString dot = QStringLiteral("\\.");
    const QRegularExpression address(QStringLiteral("^") + octet + dot + octet + dot + octet + dot
        + octet + QStringLiteral("$"));
    return new QRegularExpressionValidator(address, parent);
}
