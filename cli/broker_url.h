// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Where a node's topics are found: mqtt://[user@]host[:port]/<topic prefix>, or mqtts:// for
// TLS. The URL never holds a password.
struct Broker_url
{
    QString host;
    int port = 1883;
    bool tls = false;
    QString username;
    QString topic_prefix;
};

constexpr int default_mqtt_port = 1883;
constexpr int default_mqtts_port = 8883;

// False with why when text is no such URL.
bool parse_broker_url(const QString &text, Broker_url &url, QString &why);

// Levels separated by "/", none empty, no wildcard, no control character.
bool is_plain_topic_prefix(const QString &text);
