// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// How a broker is reached: its host and port, TLS checked against a CA when ca_file is set, and
// the login's user name. The password is never part of it: it is given to the client that logs
// in and kept nowhere else.
struct Broker_endpoint
{
    static constexpr int default_port = 1883;

    QString host;
    int port = default_port;
    // TLS when not empty.
    QString ca_file;
    // Anonymous when empty.
    QString username;

    // "host:port", as a login store keys it with the user name in front.
    QString text() const { return host + QLatin1Char(':') + QString::number(port); }

    bool operator==(const Broker_endpoint &other) const
    {
        return host == other.host && port == other.port && ca_file == other.ca_file
            && username == other.username;
    }
    bool operator!=(const Broker_endpoint &other) const { return !(*this == other); }
};
