// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaType>
#include <QString>

// What became of the link, as Dcct_thread::connection_changed tells it. The numbers are the
// codes the program has always reported (korvex-cli prints them).
enum class Connection_code : int {
    closed = 0,
    connected = 3,
    serial_open_error = 4,
    timeout = 5,
    serial_permission_error = 6,
    serial_not_answering = 11,
    host_not_found = 12,
    connection_refused = 13,
    network_error = 14,
    // A unit reached through a broker: its node left (its last will came), the broker does not
    // answer, or it refused the login.
    node_offline = 20,
    broker_unreachable = 21,
    broker_login_refused = 22
};
Q_DECLARE_METATYPE(Connection_code)

// Queued connections carry the code by this name, the one the signal is declared with.
void register_connection_code_metatype();

constexpr int code_number(Connection_code code)
{
    return static_cast<int>(code);
}

// What went wrong with the link, in the words the operator is told it: for a failure or a
// time-out. Empty for closed and connected.
QString connection_error_text(Connection_code code);
