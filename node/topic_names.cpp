// SPDX-License-Identifier: GPL-3.0-or-later
#include "node/topic_names.h"

#include "link/link_address.h"

#include <QRegularExpression>
#include <QUrl>

QString unit_topic_level(const Link_address &address)
{
    QString text = address.text();
    if (address.is_ethernet() && address.tcp_port() != Link_address::default_tcp_port())
        text += QLatin1Char(':') + address.tcp_port();
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral(":")));
}

bool is_topic_word(const QString &text)
{
    static const QRegularExpression word(QStringLiteral("^[A-Za-z0-9._\\-]{1,64}$"));
    return word.match(text).hasMatch();
}

bool is_topic_prefix(const QString &text)
{
    if (text.isEmpty() || text.size() > 256)
        return false;
    for (const QString &level : text.split(QLatin1Char('/'))) {
        if (level.isEmpty())
            return false;
        for (QChar c : level)
            if (c == QLatin1Char('+') || c == QLatin1Char('#') || c.unicode() < 0x20
                || c.unicode() == 0x7f)
                return false;
    }
    return true;
}
