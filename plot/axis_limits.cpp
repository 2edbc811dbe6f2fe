// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/axis_limits.h"

namespace Axis_limits {

QCPRange time_range(const QCPRange &wanted, double start_time)
{
    QCPRange range = wanted;
    if (start_time > range.lower) {
        range.lower = start_time;
        const double span = start_time < range.upper ? range.upper - start_time : 20.0;
        range.upper = span < 20.0 ? start_time + 19.0 : start_time + span;
    }
    return range;
}

QCPRange current_range(const QCPRange &wanted, const QCPRange &last_accepted)
{
    QCPRange range = wanted;
    if (range.upper - range.lower < smallest_current_span)
        return last_accepted;
    // A range that reaches past a limit stops there with its width kept: a drag against the
    // limit must not narrow the view step by step.
    const double span = range.upper - range.lower;
    if (span >= 2 * current_limit)
        return QCPRange(-current_limit, current_limit);
    if (range.upper > current_limit)
        return QCPRange(current_limit - span, current_limit);
    if (range.lower < -current_limit)
        return QCPRange(-current_limit, -current_limit + span);
    return range;
}

} // namespace Axis_limits
