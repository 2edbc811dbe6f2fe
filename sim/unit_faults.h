// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Troubles of the hardware around a unit that the simulator can be told to have, each seen
// by the program only through the status and error words, as on a real unit.
struct Unit_faults
{
    bool sd_missing = false; // no card: mounting fails, error bit 0
    bool sd_full = false; // the card is full: nothing more is written, error bit 5
    bool sd_write_error = false; // writing to the card fails: error bit 1 at the first try
    bool head_fault = false; // the head reports a fault: error bit 8
    bool head_not_matched = false; // another head than the configured one is fitted: bit 17
    bool alarm_on = false; // the alarm is enabled and has tripped over its upper limit
};
