// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

// Settings of the continuous recording, stored with the program's other settings.
namespace Record_settings {
// Key recordingEnabled, default on.
bool enabled();
void set_enabled(bool on);
// Key recordRemoteUnits: units that a node serves through a broker are recorded here as well.
// Default off: their node records every sample.
bool remote_units_recorded();
void set_remote_units_recorded(bool on);
// Key recordingFolder, default the program's data folder + "/recordings".
QString folder();
// Key recordingFreeSpaceLimit (bytes): below it recording stops with a warning. Default 1 GiB.
qint64 free_space_limit();
// Key recordingCompressed: shuffle+deflate in the files. Default off.
bool compressed();
constexpr qint64 default_free_space_limit = qint64(1) << 30;
} // namespace Record_settings
