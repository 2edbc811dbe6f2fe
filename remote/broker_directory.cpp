// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/broker_directory.h"

#include "mqtt/mqtt_connection.h"

Broker_directory::Broker_directory(QObject *parent) : QObject(parent) { }

Broker_directory::~Broker_directory() = default;

void Broker_directory::start(const Broker_endpoint &endpoint, const QString &password)
{
    Q_UNUSED(endpoint)
    Q_UNUSED(password)
}

void Broker_directory::stop() { }

QList<Announced_unit> Broker_directory::units() const
{
    return announced;
}

void Broker_directory::broker_state(bool is_up, const QString &why)
{
    up = is_up;
    emit state_changed(is_up, why);
}

void Broker_directory::message_arrived(const QString &topic, const QByteArray &payload)
{
    Q_UNUSED(topic)
    Q_UNUSED(payload)
}
