// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/connection_code.h"

#include <QCoreApplication>

void register_connection_code_metatype()
{
    qRegisterMetaType<Connection_code>("Connection_code");
}

// In the program's language where a translation is installed (the viewer's); korvex-cli has none.
QString connection_error_text(Connection_code code)
{
    switch (code) {
    case Connection_code::closed:
    case Connection_code::connected:
        return {};
    case Connection_code::serial_open_error:
        return QCoreApplication::translate("Connection_code", "Open Error");
    case Connection_code::timeout:
        return QCoreApplication::translate("Connection_code", "Connection Timeout");
    case Connection_code::serial_permission_error:
        return QCoreApplication::translate("Connection_code", "Permission Error");
    case Connection_code::serial_not_answering:
        return QCoreApplication::translate(
            "Connection_code", "KORVEX is not responding. Is it a KORVEX?");
    case Connection_code::host_not_found:
        return QCoreApplication::translate("Connection_code", "Host Not Found");
    case Connection_code::connection_refused:
        return QCoreApplication::translate("Connection_code", "Connection Refused");
    case Connection_code::network_error:
        return QCoreApplication::translate("Connection_code", "Network Error");
    case Connection_code::node_offline:
        return QCoreApplication::translate("Connection_code", "The node is offline");
    case Connection_code::broker_unreachable:
        return QCoreApplication::translate("Connection_code", "The broker is unreachable");
    case Connection_code::broker_login_refused:
        return QCoreApplication::translate("Connection_code", "The broker refused the login");
    }
    return {};
}
