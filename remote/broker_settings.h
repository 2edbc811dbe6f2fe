// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/broker_endpoint.h"
#include "mqtt/mqtt_connection.h"

// The client settings that log in at endpoint as client_id.
inline Mqtt_settings broker_settings(
    const Broker_endpoint &endpoint, const QString &password, const QString &client_id)
{
    Mqtt_settings settings;
    settings.host = endpoint.host;
    settings.port = endpoint.port;
    settings.ca_file = endpoint.ca_file;
    settings.username = endpoint.username;
    settings.password = password;
    settings.client_id = client_id;
    return settings;
}
