// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

class QJsonObject;

// Text from the unit, made safe to print: control characters (C0, DEL, C1) and the backslash
// become \xHH, so a name on a card cannot drive the operator's terminal or fake a column.
QString escaped_for_terminal(const QString &text);

// The record as indented JSON with every control character escaped (JSON itself escapes only
// those below 0x20).
QByteArray json_for_terminal(const QJsonObject &object);
