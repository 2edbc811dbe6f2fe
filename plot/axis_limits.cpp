#include "axis_limits.h"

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
    range.upper = qMin(range.upper, current_limit);
    range.lower = qMax(range.lower, -current_limit);
    // Cutting at a limit can leave too narrow a range as well.
    if (range.upper - range.lower < smallest_current_span)
        return last_accepted;
    return range;
}

} // namespace Axis_limits
