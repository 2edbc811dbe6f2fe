// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/broker_directory.h"

#include "link/connection_code.h"
#include "link/dcct_data.h"
#include "mqtt/mqtt_connection.h"
#include "remote/broker_settings.h"
#include "remote/node_messages.h"

#include <QUrl>
#include <QUuid>

namespace {

// Nodes name their topics korvex/<node>/...: the online words and the units' statuses there,
// not their samples.
const QString online_pattern = QStringLiteral("korvex/+/online");
const QString status_pattern = QStringLiteral("korvex/+/+/status");

} // namespace

Broker_directory::Broker_directory(QObject *parent) : QObject(parent) { }

Broker_directory::~Broker_directory()
{
    stop();
}

void Broker_directory::start(const Broker_endpoint &endpoint, const QString &password)
{
    stop();
    mqtt = std::make_unique<Mqtt_connection>();
    connect(mqtt.get(), &Mqtt_connection::state_changed, this, &Broker_directory::broker_state,
        Qt::QueuedConnection);
    connect(
        mqtt.get(), &Mqtt_connection::connection_refused, this,
        [this](int reason_code) { refusal = reason_code; }, Qt::QueuedConnection);
    connect(
        mqtt.get(), &Mqtt_connection::message_arrived, this,
        [this](
            const QString &topic, const QByteArray &payload) { message_arrived(topic, payload); },
        Qt::QueuedConnection);
    Mqtt_settings settings = broker_settings(endpoint, password,
        QStringLiteral("korvex-directory-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    QString why;
    if (!mqtt->start(settings, why)) {
        mqtt.reset();
        // Told from the event loop, as every other outcome is.
        QMetaObject::invokeMethod(
            listener.get(), [this, why] { emit state_changed(false, why); }, Qt::QueuedConnection);
    }
}

void Broker_directory::stop()
{
    if (mqtt) {
        mqtt->stop();
        mqtt.reset();
    }
    listener.reset();
    up = false;
    refusal = 0;
    announced.clear();
    node_online.clear();
}

QList<Announced_unit> Broker_directory::units() const
{
    return announced;
}

void Broker_directory::broker_state(bool is_up, const QString &why)
{
    up = is_up;
    if (is_up) {
        refusal = 0;
        mqtt->subscribe(online_pattern, 1);
        mqtt->subscribe(status_pattern, 1);
        emit state_changed(true, QString());
        return;
    }
    emit state_changed(false,
        refusal == 0x86 || refusal == 0x87
            ? connection_error_text(Connection_code::broker_login_refused)
            : why);
}

int Broker_directory::find(const QString &prefix, const QString &level) const
{
    for (int i = 0; i < announced.size(); ++i)
        if (announced[i].topic_prefix == prefix && announced[i].unit_level == level)
            return i;
    return -1;
}

Announced_unit &Broker_directory::unit_at(const QString &prefix, const QString &level)
{
    const int found = find(prefix, level);
    if (found >= 0)
        return announced[found];
    Announced_unit unit;
    unit.topic_prefix = prefix;
    unit.node = prefix.section(QLatin1Char('/'), -1);
    unit.unit_level = level;
    unit.address = QUrl::fromPercentEncoding(level.toUtf8());
    // A status stays retained when its node goes: only the node's online word says it is up.
    unit.node_online = node_online.value(prefix, false);
    announced.append(unit);
    return announced.last();
}

void Broker_directory::message_arrived(const QString &topic, const QByteArray &payload)
{
    const QStringList levels = topic.split(QLatin1Char('/'));
    if (levels.size() == 3 && levels[2] == QLatin1String("online")) {
        const QString prefix = levels[0] + QLatin1Char('/') + levels[1];
        const bool online = node_is_online(payload);
        QString node_name = levels[1];
        const QStringList listed = announced_units(payload, node_name);
        for (const QString &level : listed)
            unit_at(prefix, level);
        node_online[prefix] = online;
        for (Announced_unit &unit : announced)
            if (unit.topic_prefix == prefix) {
                unit.node_online = online;
                unit.node = node_name;
            }
        emit units_changed();
        return;
    }
    if (levels.size() != 4 || levels[3] != QLatin1String("status") || levels[2].isEmpty())
        return;
    const QString prefix = levels[0] + QLatin1Char('/') + levels[1];
    Dcct_data record;
    QString link_state;
    if (!apply_node_status(payload, record, link_state))
        return;
    Announced_unit &unit = unit_at(prefix, levels[2]);
    unit.name = record.korvex_name;
    unit.firmware = record.korvex_f_ver;
    unit.head = record.dcct_des;
    unit.serial = record.korvex_sn;
    unit.link = link_state;
    unit.acquiring = record.acquiring;
    emit units_changed();
}
