// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <qcustomplot.h>

// The ranges the plot's axes keep whatever the mouse or an autoscale asks for.
namespace Axis_limits {

constexpr double current_limit = 1250.0; // amperes, either side of zero
constexpr double smallest_current_span = 0.1; // amperes

// The time axis never shows times before the plot's time origin: a range reaching before it
// is cut there, and one that would keep less than 20 s becomes 19 s wide.
QCPRange time_range(const QCPRange &wanted, double start_time);

// The current axis spans at least 0.1 A within -1250 A to 1250 A; a range too narrow gives way
// to the last one accepted, one reaching past a limit is moved back inside with its width kept.
QCPRange current_range(const QCPRange &wanted, const QCPRange &last_accepted);

} // namespace Axis_limits
