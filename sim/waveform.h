// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// What the head and the unit's sensors see at a moment: a slowly swinging
// primary current with a little noise, and temperatures drifting around
// their working points. Each unit gets its own phase, so units differ.
class Waveform
{
public:
    struct Reading
    {
        double primary_current; // amperes, before the unit's own errors
        double head_temp; // degrees Celsius, two decimals
        double ext_temp;
        double adc_temp;
    };

    explicit Waveform(int unit_index);

    // Consecutive calls draw fresh noise; the slow part depends on t only.
    Reading at(double t_seconds);

    // A small random deviation, for readings outside the sample stream.
    double noise(double amplitude);

private:
    double next_uniform(); // -1 .. 1

    double phase;
    quint64 noise_state;
};
