// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class Command_table;
class Waveform;
struct Unit_settings;
struct Unit_state;

// Calibration on/off, gains, scaling against a reference current, offset,
// primary turns and the head match.
void add_calibration_commands(
    Command_table &table, Unit_settings &settings, Unit_state &state, Waveform &waveform);
