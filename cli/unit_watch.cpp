// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/unit_watch.h"

#include "cli/terminal_text.h"
#include "cli/unit_finder.h"
#include "mqtt/mqtt_connection.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

namespace {

QString flags_set(const QJsonObject &flags)
{
    QStringList set;
    for (auto i = flags.begin(); i != flags.end(); ++i)
        if (i.value().toBool())
            set << i.key();
    return set.join(QLatin1Char(' '));
}

QString number_text(const QJsonValue &value)
{
    return QString::number(value.toDouble(), 'g', 12);
}

} // namespace

QString status_summary(const QByteArray &status_json)
{
    QJsonParseError error {};
    const QJsonObject status = QJsonDocument::fromJson(status_json, &error).object();
    if (error.error != QJsonParseError::NoError || status.isEmpty())
        return QStringLiteral("status unreadable");
    QStringList parts;
    parts << QStringLiteral("link %1").arg(status.value(QLatin1String("link")).toString());
    parts << (status.value(QLatin1String("acquiring")).toBool()
            ? QStringLiteral("acquiring at %1 Hz (type %2)")
                  .arg(number_text(status.value(QLatin1String("frequency"))),
                      number_text(status.value(QLatin1String("acquisition_type"))))
            : QStringLiteral("not acquiring"));
    parts << QStringLiteral("name \"%1\"").arg(status.value(QLatin1String("name")).toString());
    const QString errors = flags_set(status.value(QLatin1String("errors")).toObject());
    parts << (errors.isEmpty() ? QStringLiteral("no errors") : QStringLiteral("errors: ") + errors);
    const QJsonObject alarm = status.value(QLatin1String("alarm")).toObject();
    if (alarm.value(QLatin1String("active")).toBool())
        parts << (alarm.value(QLatin1String("over")).toBool() ? QStringLiteral("alarm: over")
                                                              : QStringLiteral("alarm: under"));
    const QJsonObject recording = status.value(QLatin1String("recording")).toObject();
    const QString file = recording.value(QLatin1String("file")).toString();
    if (recording.value(QLatin1String("open")).toBool())
        parts << QStringLiteral("recording to %1").arg(file);
    const QString problem = recording.value(QLatin1String("problem")).toString();
    if (!problem.isEmpty())
        parts << QStringLiteral("recording problem: %1").arg(problem);
    return parts.join(QLatin1String(", "));
}

Unit_watch::Unit_watch(const Cli_options &options, QTextStream &out)
    : options(options), out(out), connection(std::make_unique<Mqtt_connection>())
{
    connect(connection.get(), &Mqtt_connection::state_changed, this, &Unit_watch::broker_state);
    connect(connection.get(), &Mqtt_connection::connection_refused, this, [this](int code) {
        emit ended(Exit_status::connection_failed,
            QStringLiteral("the broker refused the login (reason code 0x%1)")
                .arg(code, 2, 16, QLatin1Char('0')));
    });
    // A broker that fails the TLS check, say, never gets as far as a lost connection.
    connect(connection.get(), &Mqtt_connection::problem, this,
        [this](const QString &text) { broker_state(false, text); });
    connect(connection.get(), &Mqtt_connection::message_arrived, this,
        [this](const QString &topic, const QByteArray &payload) { message(topic, payload); });
}

Unit_watch::~Unit_watch()
{
    stop();
}

bool Unit_watch::start(QString &why)
{
    print(QStringLiteral("watching %1 at %2 on %3:%4")
              .arg(options.unit, options.broker.topic_prefix, options.broker.host)
              .arg(options.broker.port));
    return connection->start(mqtt_settings_of(options), why);
}

void Unit_watch::stop()
{
    if (connection)
        connection->stop();
}

void Unit_watch::print(const QString &text)
{
    // What the broker and the node sent cannot drive the terminal.
    out << QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs) << ' '
        << escaped_for_terminal(text) << '\n';
    out.flush();
}

void Unit_watch::broker_state(bool up, const QString &why)
{
    const QString said = up ? QStringLiteral("broker connected")
                            : QStringLiteral("the broker is unreachable: ") + why;
    if (said == broker_said)
        return;
    broker_said = said;
    print(said);
    if (!up) {
        // What the unit says once the broker is back is news, even if it says the same.
        unit_said.clear();
        return;
    }
    // Every connection starts clean: the retained messages come again with the subscriptions.
    connection->subscribe(options.broker.topic_prefix + QStringLiteral("/online"));
    connection->subscribe(options.broker.topic_prefix + QStringLiteral("/+/status"));
}

void Unit_watch::message(const QString &topic, const QByteArray &payload)
{
    const QString prefix = options.broker.topic_prefix + QLatin1Char('/');
    if (!topic.startsWith(prefix))
        return;
    const QString rest = topic.mid(prefix.size());
    if (rest == QLatin1String("online"))
        node_message(payload);
    else if (rest.endsWith(QLatin1String("/status")))
        status_message(rest.left(rest.size() - 7), payload);
}

void Unit_watch::node_message(const QByteArray &payload)
{
    const QJsonObject online = QJsonDocument::fromJson(payload).object();
    const QString state = online.value(QLatin1String("state")).toString();
    const QString node = online.value(QLatin1String("node")).toString();
    const QString said = state == QLatin1String("online")
        ? QStringLiteral("node %1 online").arg(node)
        : state == QLatin1String("offline") ? QStringLiteral("the node %1 is offline").arg(node)
                                            : QStringLiteral("the node's presence is unreadable");
    if (said == node_said)
        return;
    node_said = said;
    print(said);
    if (state != QLatin1String("online"))
        unit_said.clear();
}

void Unit_watch::status_message(const QString &unit_level, const QByteArray &payload)
{
    // The level names the unit for good; a name is taken from the first status that gives it.
    if (level.isEmpty()) {
        const QString name
            = QJsonDocument::fromJson(payload).object().value(QLatin1String("name")).toString();
        if (unit_level != options.unit && name != options.unit)
            return;
        level = unit_level;
    } else if (unit_level != level) {
        if (unit_level == options.unit) // a level given as the unit wins over a name
            level = unit_level;
        else
            return;
    }
    const QString said = level + QLatin1Char(' ') + status_summary(payload);
    if (said == unit_said)
        return;
    unit_said = said;
    print(said);
}
