// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Connection codes, the first argument of Dcct_thread::connection_changed.
namespace Connection_code {
constexpr int closed = 0;
constexpr int connected = 3;
constexpr int serial_open_error = 4;
constexpr int timeout = 5;
constexpr int serial_permission_error = 6;
constexpr int serial_not_answering = 11;
constexpr int host_not_found = 12;
constexpr int connection_refused = 13;
constexpr int network_error = 14;
} // namespace Connection_code

// What went wrong with the link, in the words the operator is told it: for a failure or a
// time-out. Empty for closed, connected and any code that is no failure.
QString connection_error_text(int code);
