// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/unit_finder.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QUuid>

Broker_endpoint broker_endpoint_of(const Cli_options &options)
{
    Broker_endpoint endpoint;
    endpoint.host = options.broker.host;
    endpoint.port = options.broker.port;
    endpoint.ca_file = options.ca_file;
    endpoint.username = options.broker.username;
    return endpoint;
}

Mqtt_settings mqtt_settings_of(const Cli_options &options)
{
    Mqtt_settings settings;
    settings.host = options.broker.host;
    settings.port = options.broker.port;
    settings.ca_file = options.ca_file;
    settings.username = options.broker.username;
    settings.password = options.password;
    settings.client_id = QStringLiteral("korvex-cli-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces).left(18);
    return settings;
}

Found_unit find_unit(const Cli_options &options, int timeout_ms)
{
    Found_unit result;
    result.why = QStringLiteral("the node at %1 announces no unit %2")
                     .arg(options.broker.topic_prefix, options.unit);
    Mqtt_connection connection;
    QEventLoop loop;
    const QString prefix = options.broker.topic_prefix + QLatin1Char('/');
    QObject::connect(
        &connection, &Mqtt_connection::state_changed, &loop, [&](bool up, const QString &why) {
            if (up)
                connection.subscribe(prefix + QStringLiteral("+/status"));
            else
                result.why = QStringLiteral("the broker is unreachable: ") + why;
        });
    QObject::connect(&connection, &Mqtt_connection::problem, &loop, [&](const QString &text) {
        result.why = QStringLiteral("the broker is unreachable: ") + text;
    });
    QObject::connect(&connection, &Mqtt_connection::connection_refused, &loop, [&](int code) {
        result.login_refused = true;
        result.why = QStringLiteral("the broker refused the login (reason code 0x%1)")
                         .arg(code, 2, 16, QLatin1Char('0'));
        loop.quit();
    });
    QObject::connect(&connection, &Mqtt_connection::message_arrived, &loop,
        [&](const QString &topic, const QByteArray &payload) {
            if (!topic.startsWith(prefix) || !topic.endsWith(QLatin1String("/status")))
                return;
            const QString level = topic.mid(prefix.size()).chopped(7);
            if (level == options.unit) {
                result.found = true;
                result.level = level;
                loop.quit();
                return;
            }
            const QString name
                = QJsonDocument::fromJson(payload).object().value(QLatin1String("name")).toString();
            if (name == options.unit) {
                result.found = true;
                result.level = level;
                loop.quit();
            }
        });

    QString why;
    if (!connection.start(mqtt_settings_of(options), why)) {
        result.why = why;
        return result;
    }
    QTimer give_up;
    give_up.setSingleShot(true);
    QObject::connect(&give_up, &QTimer::timeout, &loop, &QEventLoop::quit);
    give_up.start(timeout_ms);
    loop.exec();
    connection.stop();
    return result;
}
