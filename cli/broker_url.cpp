// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/broker_url.h"

#include <QUrl>

bool is_plain_topic_prefix(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QString &level : text.split(QLatin1Char('/')))
        if (level.isEmpty())
            return false;
    for (const QChar c : text)
        if (c == QLatin1Char('+') || c == QLatin1Char('#') || c.category() == QChar::Other_Control)
            return false;
    return true;
}

bool parse_broker_url(const QString &text, Broker_url &url, QString &why)
{
    const QUrl parsed(text, QUrl::StrictMode);
    const QString scheme = parsed.scheme();
    if (!parsed.isValid() || (scheme != QLatin1String("mqtt") && scheme != QLatin1String("mqtts"))
        || parsed.host().isEmpty()) {
        why = QStringLiteral("not a broker URL: give mqtt://[user@]host[:port]/topic-prefix or "
                             "mqtts://...");
        return false;
    }
    // Anything in the URL shows in the process list.
    if (!parsed.password().isEmpty() || parsed.userInfo().contains(QLatin1Char(':'))) {
        why = QStringLiteral("the broker URL holds a password: give it with --password-file or "
                             "KORVEX_BROKER_PASSWORD instead");
        return false;
    }
    if (parsed.hasQuery() || parsed.hasFragment()) {
        why = QStringLiteral("the broker URL takes no query or fragment");
        return false;
    }
    url.tls = scheme == QLatin1String("mqtts");
    url.port = parsed.port(url.tls ? default_mqtts_port : default_mqtt_port);
    if (url.port < 1 || url.port > 65535) {
        why = QStringLiteral("the broker URL's port is not one from 1 to 65535");
        return false;
    }
    url.host = parsed.host();
    url.username = parsed.userName();
    url.topic_prefix = parsed.path(QUrl::FullyDecoded).mid(1);
    if (!is_plain_topic_prefix(url.topic_prefix)) {
        why = QStringLiteral("the broker URL needs the node's topic prefix as its path (for "
                             "example mqtt://host/korvex/node-a), without wildcards or empty "
                             "levels");
        return false;
    }
    return true;
}
