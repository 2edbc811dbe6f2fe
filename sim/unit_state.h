// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sim/alarm_latch.h"
#include "sim/unit_settings.h"

#include <QtGlobal>

// Bits of the error word.
namespace Error_bit {
constexpr quint32 sd_mount = 1u << 0;
constexpr quint32 sd_write = 1u << 1;
constexpr quint32 sd_full = 1u << 5;
constexpr quint32 dcct_fault = 1u << 8;
constexpr quint32 buffer_overflow = 1u << 16;
constexpr quint32 dcct_not_matched = 1u << 17;
constexpr quint32 sd_any = 0x1Eu; // bits 1 to 4
} // namespace Error_bit

// What a unit knows beyond its settings while it runs: flags that a restart
// would clear, the latched alarm and the latched errors.
struct Unit_state
{
    bool printing = false;
    bool password_on = false;
    bool match_forced = false;
    Alarm_latch alarm;
    quint32 latched_errors = 0;
    // Errors that last as long as their cause (a full card, a faulty head); err:clr keeps them.
    quint32 standing_errors = 0;

    // The head fitted to the unit; a configured model other than this one does
    // not match until the operator forces it.
    static constexpr int delivered_head_model = 5;
    int fitted_head_model = delivered_head_model;

    bool head_matched(const Unit_settings &settings) const;
    quint32 error_word(const Unit_settings &settings) const;
    quint32 status_word(const Unit_settings &settings, bool acquiring, bool sd_mounted) const;
    // The status field of a sample line.
    unsigned sample_status(const Unit_settings &settings) const;
};
