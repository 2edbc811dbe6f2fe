// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class Link_address;

// The unit's address as one topic level: "%" and every character outside letters, digits and
// "-._~:" are percent-encoded, so a serial port's "/" and the wildcards "+" and "#" never
// reach the topic. The TCP port is added only when it is not the default.
QString unit_topic_level(const Link_address &address);

// Letters, digits, "-", "_" and ".": a node name.
bool is_topic_word(const QString &text);
// Levels separated by "/", none empty, no wildcard, no control character.
bool is_topic_prefix(const QString &text);
