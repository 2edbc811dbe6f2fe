// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The alarm as the unit latches it: once the current leaves the limits the
// alarm stays tripped, with the side it left on, until it is cleared.
class Alarm_latch
{
public:
    void evaluate(double current, double lower, double upper);
    void clear();

    bool tripped() const { return is_tripped; }
    // Meaningful only while tripped: over the upper limit (true) or under the lower.
    bool over() const { return is_over; }

private:
    bool is_tripped = false;
    bool is_over = false;
};
