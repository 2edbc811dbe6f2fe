// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/broker_endpoint.h"

#include <QString>

// How the link reaches one unit: a host and a TCP port over Ethernet, a serial port, or a unit
// that a node serves through a broker.
class Link_address
{
public:
    // The port every unit listens on.
    static QString default_tcp_port() { return QStringLiteral("10001"); }

    // Ethernet to no host yet.
    Link_address() = default;
    static Link_address ethernet(const QString &host, const QString &tcp_port = default_tcp_port());
    static Link_address serial(const QString &port_name);
    // The unit whose topics are <topic_prefix>/<unit_level>/... at the broker: topic_prefix is
    // the node's ("korvex/node-a"), unit_level the unit's address as one topic level, as the
    // node names it.
    static Link_address broker(
        const Broker_endpoint &endpoint, const QString &topic_prefix, const QString &unit_level);

    bool is_ethernet() const { return link_kind == Kind::ethernet; }
    bool is_serial() const { return link_kind == Kind::serial; }
    bool is_broker() const { return link_kind == Kind::broker; }
    // Empty for a serial or broker address.
    QString host() const { return host_name; }
    // Decimal, as typed; read as a number when the link connects. The default for a serial
    // or broker address.
    QString tcp_port() const { return tcp_port_text; }
    // Empty for an Ethernet or broker address.
    QString serial_port() const { return serial_port_name; }
    // Empty (a default endpoint, prefix and level) unless a broker address.
    Broker_endpoint broker_endpoint() const { return endpoint; }
    QString topic_prefix() const { return prefix; }
    QString unit_level() const { return level; }
    // The node's name: the prefix's last level.
    QString node_name() const;
    // The unit's own address as the node reaches it: the unit level with its percent-encoding
    // undone ("/dev/ttyUSB0" for "%2Fdev%2FttyUSB0").
    QString unit_at_node() const;

    // The address as the row's button, boxes and tooltips name it: the host, the port, or the
    // unit's address at its node and the node ("10.0.0.7 @ node-a").
    QString text() const;

    // Both reach the same unit: the same host and TCP port, or one serial device, under the
    // same name or names that lead to the same device file, or the same unit level under the
    // same prefix at the same broker host and port. An empty address reaches none.
    bool reaches_same_unit(const Link_address &other) const;

    // The same address as written, part for part.
    bool operator==(const Link_address &other) const;
    bool operator!=(const Link_address &other) const { return !(*this == other); }

private:
    enum class Kind { ethernet, serial, broker };

    Kind link_kind = Kind::ethernet;
    QString host_name;
    QString tcp_port_text = default_tcp_port();
    QString serial_port_name;
    Broker_endpoint endpoint;
    QString prefix;
    QString level;
};
