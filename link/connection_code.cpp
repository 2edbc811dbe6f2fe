// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/connection_code.h"

QString connection_error_text(int code)
{
    switch (code) {
    case Connection_code::serial_open_error:
        return QStringLiteral("Open Error");
    case Connection_code::timeout:
        return QStringLiteral("Connection Timeout");
    case Connection_code::serial_permission_error:
        return QStringLiteral("Permission Error");
    case Connection_code::serial_not_answering:
        return QStringLiteral("KORVEX is not responding. Is it a KORVEX?");
    case Connection_code::host_not_found:
        return QStringLiteral("Host Not Found");
    case Connection_code::connection_refused:
        return QStringLiteral("Connection Refused");
    case Connection_code::network_error:
        return QStringLiteral("Network Error");
    default:
        return {};
    }
}
