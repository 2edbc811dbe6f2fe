// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/link_address.h"

#include <QList>
#include <QString>

// What a node serves and where it publishes, read from its configuration file: one
// "key = value" a line, "#" starts a comment, "unit" repeated once per unit.
struct Node_config
{
    QString node_name;
    // Topics of the node are <topic_prefix>/online, those of a unit <topic_prefix>/<unit>/...
    QString topic_prefix;
    QString broker_host = QStringLiteral("127.0.0.1");
    int broker_port = 1883;
    // TLS to the broker when set: the CA that signed the broker's certificate.
    QString broker_ca_file;
    // A file with "username = ..." and "password = ..." lines.
    QString broker_credentials_file;
    QString recording_folder;
    qint64 recording_free_space_limit = qint64(1) << 30;
    bool publish_samples = true;
    // Samples handed to the broker's socket and not yet written, beyond which batches are
    // dropped on the publishing side.
    qint64 publish_queue_bytes = qint64(32) << 20;
    int status_interval_ms = 5000;
    int reconnect_first_ms = 1000;
    int reconnect_longest_ms = 30000;
    // How often each link reads its unit: the samples go out in batches of this length.
    int link_period_ms = 20;
    QList<Link_address> units;
};

struct Broker_credentials
{
    QString username;
    QString password;
};

// Reads the configuration; false with why (naming the line) when the text is no usable one.
bool parse_node_config(const QString &text, Node_config &config, QString &why);
bool read_node_config(const QString &path, Node_config &config, QString &why);
// The credentials file: the password never appears in why.
bool read_broker_credentials(const QString &path, Broker_credentials &credentials, QString &why);
// "host", "host:port" or "serial:/dev/ttyUSB0".
bool parse_unit_address(const QString &text, Link_address &address);
