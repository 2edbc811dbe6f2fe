// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/link_address.h"

#include <QFileInfo>

namespace {

// Two names of one serial port: equal, or links to the same device.
bool same_port(const QString &a, const QString &b)
{
    // An empty name matches nothing, so two serial addresses with no port chosen are not taken for
    // one unit.
    if (a.isEmpty() || b.isEmpty())
        return false;
    if (a == b)
        return true;
    // canonicalFilePath() follows links and gives an empty string for a file that does not exist.
    // Without the check for empty, two different ports that are both missing would compare equal.
    const QString canonical_a = QFileInfo(a).canonicalFilePath();
    return !canonical_a.isEmpty() && canonical_a == QFileInfo(b).canonicalFilePath();
}

} // namespace

Link_address Link_address::ethernet(const QString &host, const QString &tcp_port)
{
    Link_address address;
    address.link_kind = Kind::ethernet;
    address.host_name = host;
    address.tcp_port_text = tcp_port;
    return address;
}

Link_address Link_address::serial(const QString &port_name)
{
    Link_address address;
    address.link_kind = Kind::serial;
    address.serial_port_name = port_name;
    return address;
}

bool Link_address::reaches_same_unit(const Link_address &other) const
{
    if (link_kind != other.link_kind)
        return false;
    if (is_ethernet())
        return !host_name.isEmpty() && host_name == other.host_name
            && tcp_port_text == other.tcp_port_text;
    return same_port(serial_port_name, other.serial_port_name);
}

bool Link_address::operator==(const Link_address &other) const
{
    // Unlike reaches_same_unit(), two empty addresses of one kind are equal here.
    if (link_kind != other.link_kind)
        return false;
    if (is_ethernet())
        return host_name == other.host_name && tcp_port_text == other.tcp_port_text;
    return serial_port_name == other.serial_port_name;
}
