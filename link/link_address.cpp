// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/link_address.h"

#include <QFileInfo>
#include <QUrl>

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

Link_address Link_address::broker(
    const Broker_endpoint &endpoint, const QString &topic_prefix, const QString &unit_level)
{
    Link_address address;
    address.link_kind = Kind::broker;
    address.endpoint = endpoint;
    address.prefix = topic_prefix;
    address.level = unit_level;
    return address;
}

QString Link_address::node_name() const
{
    return prefix.section(QLatin1Char('/'), -1);
}

QString Link_address::unit_at_node() const
{
    return QUrl::fromPercentEncoding(level.toUtf8());
}

QString Link_address::text() const
{
    switch (link_kind) {
    case Kind::ethernet:
        return host_name;
    case Kind::serial:
        return serial_port_name;
    case Kind::broker:
        return unit_at_node() + QStringLiteral(" @ ") + node_name();
    }
    return {};
}

bool Link_address::reaches_same_unit(const Link_address &other) const
{
    if (link_kind != other.link_kind)
        return false;
    switch (link_kind) {
    case Kind::ethernet:
        return !host_name.isEmpty() && host_name == other.host_name
            && tcp_port_text == other.tcp_port_text;
    case Kind::serial:
        return same_port(serial_port_name, other.serial_port_name);
    case Kind::broker:
        // Another login or CA reaches the same unit at the same broker.
        return !endpoint.host.isEmpty() && !level.isEmpty() && endpoint.host == other.endpoint.host
            && endpoint.port == other.endpoint.port && prefix == other.prefix
            && level == other.level;
    }
    return false;
}

bool Link_address::operator==(const Link_address &other) const
{
    if (link_kind != other.link_kind)
        return false;
    switch (link_kind) {
    case Kind::ethernet:
        return host_name == other.host_name && tcp_port_text == other.tcp_port_text;
    case Kind::serial:
        return serial_port_name == other.serial_port_name;
    case Kind::broker:
        return endpoint == other.endpoint && prefix == other.prefix && level == other.level;
    }
    return false;
}
