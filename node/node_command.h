// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/catalogue.h"
#include "link/dcct_data.h"

#include <QByteArray>
#include <QString>

// A setting a command may change, by its name in the catalogue, with the query that reads it
// back and where the record keeps what the unit answered.
struct Node_setting
{
    const char *name;
    Command_id set;
    Command_id query;
    QString (*value)(const Dcct_data &record);
};

// The setting of this name, or null: only these may be set through the broker.
const Node_setting *node_setting(const QString &name);

// What arrives on a command topic, checked: anything the broker delivers is untrusted.
struct Node_command
{
    enum class Action { acquire, stop, set, acquire_all, stop_all };
    Action action = Action::acquire;
    const Node_setting *setting = nullptr;
    QString value;
};

namespace Command_limits {
// Commands are a few tens of bytes; a larger payload is refused unread.
constexpr int payload_bytes = 1024;
constexpr int value_chars = 32;
} // namespace Command_limits

// for_node: the node's own command topic, which takes only the actions over all units.
// False with why when the payload is no command.
bool decode_command(const QByteArray &payload, bool for_node, Node_command &command, QString &why);

// The command as the node's log tells it.
QString command_text(const Node_command &command);
