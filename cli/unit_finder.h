// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/cli_options.h"
#include "link/broker_endpoint.h"
#include "mqtt/mqtt_connection.h"

#include <QString>

// How korvex-cli reaches the broker the options name.
Broker_endpoint broker_endpoint_of(const Cli_options &options);

// The login at that broker, with a client id of korvex-cli's own, so that it never knocks a
// viewer or another run off the broker.
Mqtt_settings mqtt_settings_of(const Cli_options &options);

struct Found_unit
{
    bool found = false;
    QString level;
    // Why not, when not found.
    QString why;
    // The broker refused the login: no retry helps.
    bool login_refused = false;
};

// The topic level of the unit that options.unit names, as a level or as the name in its retained
// status; waits at most timeout_ms for the node's statuses to come.
Found_unit find_unit(const Cli_options &options, int timeout_ms);
