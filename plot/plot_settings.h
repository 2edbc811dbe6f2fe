// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// Settings of the live plot, stored with the program's other settings.
namespace Plot_settings {
// The memory the points of all traces of the plot may take together, in bytes; beyond it the
// oldest points are dropped from the plot. Key plotMemoryBudgetMB, in MiB; by default a quarter
// of the machine's physical memory.
qint64 memory_budget_bytes();
qint64 default_memory_budget_bytes();
constexpr qint64 mebibyte = 1024 * 1024;
// The least budget the setting can ask for.
constexpr qint64 least_memory_budget_bytes = 16 * mebibyte;
// The samples of one unit that may wait for the plot while the window is busy: four seconds at
// 100 kHz, less when the budget is too small for sixteen units to wait that long (about 60
// bytes a sample). Past it the plot drops the oldest; the recording keeps them.
qint64 mailbox_samples();
// A Qt 5 container holds at most 2 GiB: about 134 M points of 16 bytes.
constexpr int most_points_per_graph = 120000000;
} // namespace Plot_settings
