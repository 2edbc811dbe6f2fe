// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/unit_state.h"

namespace {
// Callers pass masked words as the flag: a non-zero result such as 2 converts to true, so the bit
// lands at n whatever bit the mask tested.
constexpr quint32 bit(int n, bool set)
{
    return set ? 1u << n : 0u;
}
} // namespace

bool Unit_state::head_matched(const Unit_settings &settings) const
{
    return match_forced || settings.head_model_code == fitted_head_model;
}

// The mismatch bit is worked out at each call and not stored, so forcing the match or configuring
// the fitted model removes it at once, without touching the latched errors.
quint32 Unit_state::error_word(const Unit_settings &settings) const
{
    return latched_errors | standing_errors
        | (head_matched(settings) ? 0u : Error_bit::dcct_not_matched);
}

quint32 Unit_state::status_word(
    const Unit_settings &settings, bool acquiring, bool sd_mounted) const
{
    const bool trigger_used = settings.trigger != Trigger_mode::off;
    // Bit 25 is set in every word. Factory settings on an idle unit without card, errors, alarm,
    // printing or password give 0x2074000: bits 14, 16, 17, 18 and 25.
    return bit(0, acquiring) | bit(1, error_word(settings) != 0) | bit(2, alarm.tripped())
        | bit(3, alarm.tripped() && alarm.over()) | bit(5, sd_mounted) | bit(14, settings.cal_on)
        | bit(15, password_on) | bit(16, settings.dlog_mode)
        | bit(17, settings.channels & Sample_channel::ext)
        | bit(18, settings.channels & Sample_channel::head)
        | bit(19, settings.channels & Sample_channel::adc) | bit(20, printing)
        | bit(21, settings.save_on) | bit(22, settings.alarm_on) | bit(23, trigger_used)
        | bit(24, settings.trigger == Trigger_mode::out) | bit(25, true);
}

unsigned Unit_state::sample_status(const Unit_settings &settings) const
{
    // Taken once, so all the error bits of one sample line describe the same word. A head mismatch
    // shows in bit 0 alone.
    const quint32 errors = error_word(settings);
    return bit(0, errors != 0) | bit(1, errors & Error_bit::dcct_fault)
        | bit(2, errors & Error_bit::buffer_overflow) | bit(3, errors & Error_bit::sd_full)
        | bit(4, errors & Error_bit::sd_any) | bit(6, alarm.tripped())
        | bit(7, alarm.tripped() && alarm.over());
}
