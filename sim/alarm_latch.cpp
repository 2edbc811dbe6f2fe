// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/alarm_latch.h"

// Trips on the first current strictly outside the limits, then ignores further readings until
// clear(); a current equal to a limit does not trip.
void Alarm_latch::evaluate(double current, double lower, double upper)
{
    if (is_tripped)
        return;
    if (current > upper) {
        is_tripped = true;
        is_over = true;
    } else if (current < lower) {
        is_tripped = true;
        is_over = false;
    }
}

void Alarm_latch::clear()
{
    is_tripped = false;
    is_over = false;
}
