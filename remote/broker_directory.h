// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/broker_endpoint.h"
#include "link/link_address.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class Mqtt_connection;

// One unit a node announces at the broker, as its retained online word and status tell it.
struct Announced_unit
{
    // The node's topic prefix ("korvex/node-a") and name, and the unit's topic level.
    QString topic_prefix;
    QString node;
    QString unit_level;
    // The unit's address as the node reaches it ("10.0.0.7", "/dev/ttyUSB0").
    QString address;
    QString name;
    QString firmware;
    // The head the unit reads (the record's dcct_des).
    QString head;
    QString serial;
    // The node's link to the unit: "connecting", "connected", "lost" or "reconnecting".
    QString link;
    bool acquiring = false;
    // The node's online word says online (its last will has not come).
    bool node_online = false;

    Link_address link_address(const Broker_endpoint &endpoint) const
    {
        return Link_address::broker(endpoint, topic_prefix, unit_level);
    }
};

// The units the nodes at one broker announce: what the operator picks a remote unit from. It
// listens to the retained online words and statuses of the nodes under korvex/ (korvex/+/online,
// korvex/+/+/status; never the samples), in its own thread's event loop (the broker's client
// has a network thread of its own), with a client id of its own.
class Broker_directory : public QObject
{
    Q_OBJECT

public:
    explicit Broker_directory(QObject *parent = nullptr);
    ~Broker_directory() override;

    // Logs in and starts listening; what becomes of it is told by state_changed. The password
    // is handed to the broker's client and kept nowhere else. A second start leaves the first
    // broker.
    void start(const Broker_endpoint &endpoint, const QString &password);
    void stop();
    bool is_up() const { return up; }

    // Every unit announced so far, by node and unit level; a unit whose node went offline
    // stays listed with node_online false.
    QList<Announced_unit> units() const;

signals:
    void units_changed();
    // up: the broker accepted the login; otherwise why not, or why it went.
    void state_changed(bool up, const QString &why);

private:
    void broker_state(bool is_up, const QString &why);
    void message_arrived(const QString &topic, const QByteArray &payload);

    int find(const QString &prefix, const QString &level) const;
    // The unit, listed now if it was not.
    Announced_unit &unit_at(const QString &prefix, const QString &level);

    std::unique_ptr<Mqtt_connection> mqtt;
    std::unique_ptr<QObject> listener;
    bool up = false;
    // The reason code of the broker's last refusal of the login.
    int refusal = 0;
    QList<Announced_unit> announced;
    QHash<QString, bool> node_online;
};
