// SPDX-License-Identifier: GPL-3.0-or-later
#include "node/node.h"

#include "korvex_version.h"
#include "node/acquire_all.h"
#include "node/node_command.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <mosquitto.h>

namespace {

constexpr int response_topic_limit = 256;

// Encoding and handing over a unit at 100 kHz takes a small part of a core: a few threads carry
// dozens of units and leave the rest of the machine to the links and the recorder.
int publishing_threads(int units)
{
    return qBound(1, qMin(units, QThread::idealThreadCount() / 2), 4);
}

QString result_word(Command_outcome::Result result)
{
    switch (result) {
    case Command_outcome::Result::done:
        return QStringLiteral("done");
    case Command_outcome::Result::refused:
        return QStringLiteral("refused");
    case Command_outcome::Result::failed:
        break;
    }
    return QStringLiteral("failed");
}

} // namespace

Node::Node(Node_config config, QObject *parent)
    : QObject(parent), config(std::move(config)),
      publishing(publishing_threads(int(this->config.units.size())))
{
    connect(
        &mqtt, &Mqtt_connection::state_changed, this, &Node::broker_state, Qt::QueuedConnection);
    connect(&mqtt, &Mqtt_connection::message_arrived, this, &Node::message_arrived,
        Qt::QueuedConnection);
    connect(
        &mqtt, &Mqtt_connection::problem, this,
        [](const QString &text) { qWarning().noquote() << QStringLiteral("broker: ") + text; },
        Qt::QueuedConnection);
    recorder.set_folder(this->config.recording_folder);
    recorder.set_free_space_limit(this->config.recording_free_space_limit);
    recorder.set_program_version(QStringLiteral("korvex-node " KORVEX_VERSION));
    connect(&recorder, &Recorder::file_state, this,
        [this](const Dcct_thread *thread, const QString &path, qint64 bytes, bool open) {
            if (Unit_service *unit = unit_of_thread(thread))
                unit->recording_state(path, bytes, open);
        });
    connect(&recorder, &Recorder::warning, this,
        [this](const Dcct_thread *thread, const QString &text) {
            if (Unit_service *unit = unit_of_thread(thread))
                unit->recording_warning(text);
        });
}

Node::~Node()
{
    shut_down();
}

bool Node::start(QString &why)
{
    Mqtt_settings settings;
    settings.host = config.broker_host;
    settings.port = config.broker_port;
    settings.ca_file = config.broker_ca_file;
    if (!config.broker_credentials_file.isEmpty()) {
        Broker_credentials credentials;
        // systemd hands the file over in a folder of its own (LoadCredential=).
        QString path = config.broker_credentials_file;
        path.replace(QLatin1String("${CREDENTIALS_DIRECTORY}"),
            qEnvironmentVariable("CREDENTIALS_DIRECTORY"));
        if (!read_broker_credentials(path, credentials, why))
            return false;
        settings.username = credentials.username;
        settings.password = credentials.password;
    }
    // One client per node name: a second node of the same name takes the first one's place,
    // as its online state would have it anyway.
    settings.client_id = QStringLiteral("korvex-node-") + config.node_name;
    settings.will_topic = online_topic();
    settings.will_payload = online_payload(false);
    settings.reconnect_first_s = qMax(1, config.reconnect_first_ms / 1000);
    settings.reconnect_longest_s
        = qMax(settings.reconnect_first_s, config.reconnect_longest_ms / 1000);
    for (const Link_address &address : config.units)
        units.push_back(
            std::make_unique<Unit_service>(address, config, mqtt, recorder, publishing.next()));
    mqtt.queue_limit = config.publish_queue_bytes;
    if (!mqtt.start(settings, why))
        return false;
    qInfo().noquote() << QStringLiteral("node %1: %2 units, broker %3:%4%5, recordings in %6")
                             .arg(config.node_name)
                             .arg(units.size())
                             .arg(config.broker_host)
                             .arg(config.broker_port)
                             .arg(config.broker_ca_file.isEmpty() ? QString()
                                                                  : QStringLiteral(" (TLS)"),
                                 config.recording_folder);
    for (const auto &unit : units)
        unit->start();
    return true;
}

void Node::shut_down()
{
    if (shut)
        return;
    shut = true;
    for (const auto &unit : units)
        unit->shut_down();
    publishing.stop();
    mqtt.stop();
}

QString Node::online_topic() const
{
    return config.topic_prefix + QStringLiteral("/online");
}

QByteArray Node::online_payload(bool online) const
{
    QJsonObject state {
        {QStringLiteral("state"), online ? QStringLiteral("online") : QStringLiteral("offline")},
        {QStringLiteral("node"), config.node_name}};
    if (online) {
        QJsonArray levels;
        for (const auto &unit : units)
            levels.append(unit->topic_level());
        state.insert(QStringLiteral("units"), levels);
        state.insert(QStringLiteral("version"), QStringLiteral(KORVEX_VERSION));
        state.insert(QStringLiteral("layout_version"), 1);
    }
    return QJsonDocument(state).toJson(QJsonDocument::Compact);
}

void Node::broker_state(bool up, const QString &why)
{
    if (shut)
        return;
    if (!up) {
        if (broker_was_up)
            qWarning().noquote() << QStringLiteral("broker %1:%2 lost: %3; trying again")
                                        .arg(config.broker_host)
                                        .arg(config.broker_port)
                                        .arg(why);
        else
            qWarning().noquote() << QStringLiteral("broker %1:%2: %3")
                                        .arg(config.broker_host)
                                        .arg(config.broker_port)
                                        .arg(why);
        broker_was_up = false;
        return;
    }
    qInfo().noquote()
        << QStringLiteral("broker %1:%2 connected").arg(config.broker_host).arg(config.broker_port);
    broker_was_up = true;
    mqtt.publish(online_topic(), online_payload(true), 1, true);
    mqtt.subscribe(config.topic_prefix + QStringLiteral("/command"));
    mqtt.subscribe(config.topic_prefix + QStringLiteral("/+/command"));
    for (const auto &unit : units)
        unit->broker_up();
}

void Node::send_reply(
    const QByteArray &response_topic, const QByteArray &correlation, const Command_outcome &outcome)
{
    if (response_topic.isEmpty())
        return;
    const QJsonObject answer {{QStringLiteral("result"), result_word(outcome.result)},
        {QStringLiteral("detail"), outcome.detail}};
    mqtt.reply(response_topic, correlation, QJsonDocument(answer).toJson(QJsonDocument::Compact));
}

void Node::message_arrived(const QString &topic, const QByteArray &payload,
    const QByteArray &response_topic, const QByteArray &correlation)
{
    // An empty message is a client finding out whether the broker lets it command: no command.
    if (shut || payload.isEmpty())
        return;
    // Where the answer goes is the sender's word too: only a plain topic is answered.
    QByteArray reply_to = response_topic;
    if (reply_to.size() > response_topic_limit
        || mosquitto_pub_topic_check2(reply_to.constData(), size_t(reply_to.size()))
            != MOSQ_ERR_SUCCESS)
        reply_to.clear();
    const QString base = config.topic_prefix + QLatin1Char('/');
    if (!topic.startsWith(base) || !topic.endsWith(QLatin1String("/command")))
        return;
    const QString middle = topic.mid(base.size(), topic.size() - base.size() - 8);
    const bool for_node = topic == base + QLatin1String("command");
    Unit_service *unit = nullptr;
    if (!for_node)
        for (const auto &candidate : units)
            if (candidate->topic_level() == middle)
                unit = candidate.get();
    if (!for_node && !unit)
        return;
    const QString target = for_node ? QStringLiteral("node") : QStringLiteral("unit ") + middle;
    Node_command command;
    QString why;
    if (!decode_command(payload, for_node, command, why)) {
        qWarning().noquote() << QStringLiteral("%1: command refused: %2").arg(target, why);
        send_reply(reply_to, correlation, {Command_outcome::Result::refused, why});
        return;
    }
    qInfo().noquote() << QStringLiteral("%1: command %2").arg(target, command_text(command));
    QPointer<Node> self(this);
    const Command_reply reply = [self, reply_to, correlation, target](
                                    const Command_outcome &outcome) {
        if (!self)
            return;
        if (outcome.result != Command_outcome::Result::done)
            qWarning().noquote() << QStringLiteral("%1: command %2: %3")
                                        .arg(target, result_word(outcome.result), outcome.detail);
        self->send_reply(reply_to, correlation, outcome);
    };
    if (command.action == Node_command::Action::acquire_all)
        acquire_all(unit_list(), reply);
    else if (command.action == Node_command::Action::stop_all)
        stop_all(unit_list(), reply);
    else
        unit->take_command(command, reply);
}

Unit_service *Node::unit_of_thread(const Dcct_thread *thread) const
{
    for (const auto &unit : units)
        if (unit->link() == thread)
            return unit.get();
    return nullptr;
}

QList<Unit_service *> Node::unit_list() const
{
    QList<Unit_service *> list;
    for (const auto &unit : units)
        list.append(unit.get());
    return list;
}
