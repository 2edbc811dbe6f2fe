// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class Command_table;
struct Network_in_use;
struct Unit_settings;

// The addresses in use (ip:?, mask:?, gate:?, mac:?) and those stored for the
// next start (ip:new:? and so on). Every setter stores a "new" value; it
// takes a dotted quad (or hh:hh:hh:hh:hh:hh for the MAC address) or nothing.
void add_network_commands(
    Command_table &table, Unit_settings &settings, const Network_in_use &in_use);
