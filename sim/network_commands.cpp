// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/network_commands.h"

#include "sim/command_table.h"
#include "sim/unit_settings.h"
#include "sim/value_parsers.h"

namespace {
void add_address(Command_table &table, const QByteArray &name, const QByteArray &in_use,
    QByteArray &stored, bool (*valid)(const QByteArray &))
{
    table.add_query(name + ":?", [&table, &in_use] { return table.data(in_use); });
    table.add_query(name + ":new:?", [&table, &stored] { return table.data(stored); });
    for (const QByteArray &prefix : {name + ':', name + ":new:"})
        table.add_setting(prefix, [&stored, valid](const QByteArray &value) {
            // The check comes first, so a refused value leaves the stored one unchanged.
            if (!valid(value))
                return false;
            stored = value;
            return true;
        });
}
} // namespace

void add_network_commands(
    Command_table &table, Unit_settings &settings, const Network_in_use &in_use)
{
    using namespace value_parsers;
    add_address(table, "ip", in_use.ip, settings.ip_new, is_dotted_quad);
    add_address(table, "mask", in_use.mask, settings.mask_new, is_dotted_quad);
    add_address(table, "gate", in_use.gate, settings.gate_new, is_dotted_quad);
    add_address(table, "mac", in_use.mac, settings.mac_new, is_mac_address);
}
