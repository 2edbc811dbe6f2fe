// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/calibration_commands.h"

#include "sim/command_table.h"
#include "sim/unit_state.h"
#include "sim/value_parsers.h"
#include "sim/waveform.h"

namespace vp = value_parsers;

namespace {
// Registers the calibration requests in a Command_table as lambdas that read and change the unit's
// settings. A handler that refuses a value returns false before touching the setting, and the
// table turns that into the reply. The lambdas capture by reference, so the settings, state and
// waveform must live as long as the table can dispatch.
constexpr double highest_gain = 10.0;
constexpr int most_turns = 1000;

// Adds the query, the direct setting and the scaling for one polarity. The name must be lower
// case, because the table matches requests in lower case.
void add_gain(Command_table &table, const QByteArray &name, double &gain, double head_response)
{
    table.add_query("gain:" + name + ":?", [&table, &gain] { return table.fixed(gain); });
    table.add_setting("gain:" + name + ':', [&gain](const QByteArray &value) {
        const auto factor = vp::decimal(value);
        // Accepts gains above 0 and up to 10 inclusive; zero would wipe out the reading and a
        // negative one would turn its sign.
        if (!factor || *factor <= 0.0 || *factor > highest_gain)
            return false;
        gain = *factor;
        return true;
    });
    // Measured against a known reference current, which corrects the head's gain error.
    table.add_setting("scale:" + name + ':', [&gain, head_response](const QByteArray &value) {
        const auto reference = vp::decimal(value);
        if (!reference || *reference == 0.0)
            return false;
        // The gain becomes the inverse of the head's response, so that the two multiply to 1: a
        // response of 0.98 gives about 1.0204. The reference only has to be a non-zero number; its
        // size does not enter the result.
        gain = 1.0 / head_response;
        return true;
    });
}
} // namespace

void add_calibration_commands(
    Command_table &table, Unit_settings &settings, Unit_state &state, Waveform &waveform)
{
    table.add_query("cal:?", [&table, &settings] { return table.on_off(settings.cal_on); });
    table.add_setting("cal:", [&settings](const QByteArray &value) {
        const QByteArray lower = value.toLower();
        if (lower != "on" && lower != "off")
            return false;
        settings.cal_on = lower == "on";
        return true;
    });
    add_gain(table, "pos", settings.gain_pos, Unit_settings::head_response_pos);
    add_gain(table, "neg", settings.gain_neg, Unit_settings::head_response_neg);
    table.add_query("offset:?", [&table, &settings] { return table.fixed(settings.offset); });
    // Registered as a query although it changes the offset, because the request is matched whole
    // and carries no argument.
    table.add_query("offset:zero", [&table, &settings, &waveform] {
        // Taken with no primary current: what is left is the head's own zero error.
        settings.offset = Unit_settings::head_zero_error + waveform.noise(2e-6);
        return table.ack();
    });
    table.add_query("pturns:?",
        [&table, &settings] { return table.data(QByteArray::number(settings.pturns)); });
    table.add_setting("pturns:", [&settings](const QByteArray &value) {
        const auto turns = vp::integer(value);
        // The range is checked before the cast to int, so the cast only sees values from 1 to
        // 1000.
        if (!turns || *turns < 1 || *turns > most_turns)
            return false;
        settings.pturns = static_cast<int>(*turns);
        return true;
    });
    table.add_query("match:?", [&table, &settings, &state] {
        return table.data(state.head_matched(settings) ? "TRUE" : "FALSE");
    });
    table.add_query("match:force", [&table, &state] {
        state.match_forced = true;
        return table.ack();
    });
}
