// SPDX-License-Identifier: GPL-3.0-or-later
#include "node/node_command.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace {

template<QString Dcct_data::*field>
QString text_of(const Dcct_data &record)
{
    return record.*field;
}

// clang-format off
const Node_setting settings[] = {
    {"set_frequency", Command_id::set_frequency, Command_id::query_frequency, text_of<&Dcct_data::frequency>},
    {"set_ts", Command_id::set_ts, Command_id::query_ts, text_of<&Dcct_data::ts>},
    {"set_pturns", Command_id::set_pturns, Command_id::query_pturns, text_of<&Dcct_data::pturns>},
    {"set_alarm_ulim", Command_id::set_alarm_ulim, Command_id::query_alarm_ulim, text_of<&Dcct_data::alarm_ulim>},
    {"set_alarm_llim", Command_id::set_alarm_llim, Command_id::query_alarm_llim, text_of<&Dcct_data::alarm_llim>},
    {"set_korvex_name", Command_id::set_korvex_name, Command_id::query_korvex_name, text_of<&Dcct_data::korvex_name>},
};
// clang-format on

// The value becomes part of the request the unit reads: nothing that could end it or start
// another one (":", line ends, control characters).
bool is_safe_value(const QString &value)
{
    if (value.isEmpty() || value.size() > Command_limits::value_chars)
        return false;
    for (QChar c : value)
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != QLatin1Char('.')
            && c != QLatin1Char('-') && c != QLatin1Char('+') && c != QLatin1Char('_')
            && c != QLatin1Char(' '))
            return false;
    return true;
}

} // namespace

const Node_setting *node_setting(const QString &name)
{
    for (const Node_setting &setting : settings)
        if (name == QLatin1String(setting.name))
            return &setting;
    return nullptr;
}

bool decode_command(const QByteArray &payload, bool for_node, Node_command &command, QString &why)
{
    if (payload.size() > Command_limits::payload_bytes) {
        why = QStringLiteral("the command is longer than %1 bytes")
                  .arg(Command_limits::payload_bytes);
        return false;
    }
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(payload, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        why = QStringLiteral("the command is no JSON object");
        return false;
    }
    const QJsonObject object = document.object();
    const QString action = object.value(QLatin1String("action")).toString();
    using Action = Node_command::Action;
    if (for_node) {
        if (action == QLatin1String("acquire_all"))
            command.action = Action::acquire_all;
        else if (action == QLatin1String("stop_all"))
            command.action = Action::stop_all;
        else {
            why = QStringLiteral("the node takes \"acquire_all\" or \"stop_all\"");
            return false;
        }
        return true;
    }
    if (action == QLatin1String("acquire")) {
        command.action = Action::acquire;
        return true;
    }
    if (action == QLatin1String("stop")) {
        command.action = Action::stop;
        return true;
    }
    if (action != QLatin1String("set")) {
        why = QStringLiteral("a unit takes \"acquire\", \"stop\" or \"set\"");
        return false;
    }
    const QJsonValue name = object.value(QLatin1String("name"));
    const QJsonValue value = object.value(QLatin1String("value"));
    command.setting = name.isString() ? node_setting(name.toString()) : nullptr;
    if (!command.setting) {
        why = QStringLiteral("\"name\" is no setting the node may change");
        return false;
    }
    if (!value.isString() || !is_safe_value(value.toString())) {
        why = QStringLiteral("\"value\" must be up to %1 letters, digits or \" .+-_\"")
                  .arg(Command_limits::value_chars);
        return false;
    }
    command.action = Action::set;
    command.value = value.toString();
    return true;
}

QString command_text(const Node_command &command)
{
    using Action = Node_command::Action;
    switch (command.action) {
    case Action::acquire:
        return QStringLiteral("acquire");
    case Action::stop:
        return QStringLiteral("stop");
    case Action::acquire_all:
        return QStringLiteral("acquire_all");
    case Action::stop_all:
        return QStringLiteral("stop_all");
    case Action::set:
        break;
    }
    return QStringLiteral("set %1 = %2").arg(QLatin1String(command.setting->name), command.value);
}
