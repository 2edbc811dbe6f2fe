// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

class Command_table;
struct Unit_settings;
struct Unit_state;

// Name, serial numbers and descriptions of the unit and its head, and the
// head model. first_name_set: firmware 1.x, where "sn" is a serial number
// and "des" a description; later firmware calls the unit's serial "snint",
// the head's "uid", and uses "sn" for the descriptions.
void add_identity_commands(
    Command_table &table, Unit_settings &settings, Unit_state &state, bool first_name_set);

// Free text a unit stores: printable ASCII, at most 64 characters.
bool is_storable_text(const QByteArray &text);
