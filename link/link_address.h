// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// How the link reaches one unit: a host and a TCP port over Ethernet, or a serial port.
class Link_address
{
public:
    // The port every unit listens on.
    static QString default_tcp_port() { return QStringLiteral("10001"); }

    // Ethernet to no host yet.
    Link_address() = default;
    static Link_address ethernet(const QString &host, const QString &tcp_port = default_tcp_port());
    static Link_address serial(const QString &port_name);

    bool is_ethernet() const { return link_kind == Kind::ethernet; }
    // Empty for a serial address.
    QString host() const { return host_name; }
    // Decimal, as typed; read as a number when the link connects. The default for a serial
    // address.
    QString tcp_port() const { return tcp_port_text; }
    // Empty for an Ethernet address.
    QString serial_port() const { return serial_port_name; }

    // The address as the row's button, boxes and tooltips name it: the host or the port.
    QString text() const { return is_ethernet() ? host_name : serial_port_name; }

    // Both reach the same unit: the same host and TCP port, or one serial device, under the
    // same name or names that lead to the same device file. An empty address reaches none.
    bool reaches_same_unit(const Link_address &other) const;

    // The same address as written, part for part.
    bool operator==(const Link_address &other) const;
    bool operator!=(const Link_address &other) const { return !(*this == other); }

private:
    enum class Kind { ethernet, serial };

    Kind link_kind = Kind::ethernet;
    QString host_name;
    QString tcp_port_text = default_tcp_port();
    QString serial_port_name;
};
