// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The environment variable korvex-cli takes the broker's password from.
constexpr const char *broker_password_variable = "KORVEX_BROKER_PASSWORD";

// Reads a password from the first line of a regular file that only its owner may read or
// write; false with why otherwise. Neither a FIFO nor a device is waited on.
bool read_password_file(const QString &path, QString &password, QString &why);
