// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/identity_commands.h"

#include "sim/command_table.h"
#include "sim/unit_state.h"
#include "sim/value_parsers.h"

namespace vp = value_parsers;

namespace {
// Registers the handlers that read and change a unit's name, serial numbers, descriptions and head
// model in the command table. The handlers keep references to the table, the settings and the
// state, so these must outlive any use of the handlers. Each setting checks the whole value before
// it stores anything, so a refused one leaves the old value in place.
constexpr int max_text_length = 64;
constexpr int highest_model_code = 6;

void add_text(
    Command_table &table, const QByteArray &query, const QByteArray &setter, QByteArray &field)
{
    table.add_query(query, [&table, &field] { return table.data(field); });
    // An empty setter prefix leaves the field readable but not settable, as for the serial numbers
    // below.
    if (setter.isEmpty())
        return;
    table.add_setting(setter, [&field](const QByteArray &value) {
        if (!is_storable_text(value))
            return false;
        field = value;
        return true;
    });
}
} // namespace

bool is_storable_text(const QByteArray &text)
{
    return text.size() <= max_text_length && vp::is_printable(text);
}

void add_identity_commands(
    Command_table &table, Unit_settings &settings, Unit_state &state, bool first_name_set)
{
    table.add_query("korvex:name:?", [&table, &settings] { return table.data(settings.name); });
    table.add_setting("korvex:name:", [&settings](const QByteArray &value) {
        if (value.isEmpty() || !is_storable_text(value))
            return false;
        settings.name = value;
        return true;
    });

    // Both branches reach the same four fields, but "korvex:sn:?" reads unit_serial in the first
    // and unit_description in the second, where "korvex:sn:" can also set it.
    if (first_name_set) {
        add_text(table, "korvex:sn:?", {}, settings.unit_serial);
        add_text(table, "korvex:des:?", "korvex:des:", settings.unit_description);
        add_text(table, "dcct:sn:?", {}, settings.head_serial);
        add_text(table, "dcct:des:?", "dcct:des:", settings.head_description);
    } else {
        add_text(table, "korvex:snint:?", {}, settings.unit_serial);
        add_text(table, "korvex:sn:?", "korvex:sn:", settings.unit_description);
        add_text(table, "dcct:uid:?", {}, settings.head_serial);
        add_text(table, "dcct:sn:?", "dcct:sn:", settings.head_description);
    }

    table.add_query("dcct:model:?", [&table, &settings] {
        return table.data(
            QByteArray::number(settings.head_model_code) + ' ' + settings.head_model_serial);
    });
    table.add_setting("dcct:model:", [&settings, &state](const QByteArray &value) {
        // Model code, one blank, serial number.
        const int blank = value.indexOf(' ');
        if (blank < 0)
            return false;
        const auto code = vp::integer(value.left(blank));
        const QByteArray serial = value.mid(blank + 1);
        // "3 A17" gives code 3 and serial "A17"; "3 A 17" is refused for its second blank, "7 A17"
        // for a code above 6.
        if (!code || *code < 0 || *code > highest_model_code || serial.isEmpty()
            || serial.contains(' ') || !is_storable_text(serial))
            return false;
        // Another model than the one accepted last has to be accepted anew.
        if (*code != settings.head_model_code)
            state.match_forced = false;
        // Must follow the comparison above, which needs the old code. A new serial alone leaves
        // match_forced as it was.
        settings.head_model_code = static_cast<int>(*code);
        settings.head_model_serial = serial;
        return true;
    });
}
