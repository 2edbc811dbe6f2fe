// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/terminal_text.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

bool is_control(ushort c)
{
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

// Pads with zeros to the given width: 0x9B becomes 9b with two digits and 009b with four.
QString hex_escape(const char *prefix, ushort c, int digits)
{
    return QLatin1String(prefix) + QStringLiteral("%1").arg(c, digits, 16, QLatin1Char('0'));
}

} // namespace

QString escaped_for_terminal(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        // The backslash itself becomes \x5c, so a literal \x1b in the text cannot be mistaken for
        // an escaped control character.
        if (is_control(c.unicode()) || c == QLatin1Char('\\'))
            escaped += hex_escape("\\x", c.unicode(), 2);
        else
            escaped += c;
    }
    return escaped;
}

QByteArray json_for_terminal(const QJsonObject &object)
{
    // Escaping works on the finished JSON text, so keys and values are covered alike.
    const QString json = QString::fromUtf8(QJsonDocument(object).toJson());
    QString escaped;
    escaped.reserve(json.size());
    for (const QChar c : json) {
        // Below 0x20 the writer has escaped already; a raw one here is its own line break.
        if (c.unicode() >= 0x7F && is_control(c.unicode()))
            escaped += hex_escape("\\u", c.unicode(), 4);
        else
            escaped += c;
    }
    return escaped.toUtf8();
}
