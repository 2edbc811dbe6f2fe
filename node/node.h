// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mqtt/mqtt_connection.h"
#include "node/node_config.h"
#include "node/sample_publisher.h"
#include "node/unit_service.h"
#include "record/recorder.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

// The headless node: serves its units' links and recordings to the broker.
class Node : public QObject
{
    Q_OBJECT

public:
    explicit Node(Node_config config, QObject *parent = nullptr);
    ~Node() override;

    // False with why when the broker settings cannot be used; units and recordings start
    // either way only when this succeeds.
    bool start(QString &why);
    void shut_down();

private:
    void broker_state(bool up, const QString &why);
    void message_arrived(const QString &topic, const QByteArray &payload,
        const QByteArray &response_topic, const QByteArray &correlation);
    void send_reply(const QByteArray &response_topic, const QByteArray &correlation,
        const Command_outcome &outcome);
    Unit_service *unit_of_thread(const Dcct_thread *thread) const;
    QList<Unit_service *> unit_list() const;
    QString online_topic() const;
    QByteArray online_payload(bool online) const;

    const Node_config config;
    Mqtt_connection mqtt;
    Recorder recorder;
    std::vector<std::unique_ptr<Unit_service>> units;
    // Ends before the units that publish in it.
    Publishing_pool publishing;
    bool broker_was_up = false;
    bool shut = false;
};
