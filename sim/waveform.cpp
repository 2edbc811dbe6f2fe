// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/waveform.h"

#include <cmath>

namespace {
constexpr double two_pi = 6.283185307179586;

double hundredths(double value)
{
    return std::round(value * 100.0) / 100.0;
}
} // namespace

// Units are 1.3 rad apart in phase. The index plus one gives unit 0 a non-zero factor too, so its
// seed also differs from the bare constant.
Waveform::Waveform(int unit_index)
    : phase(1.3 * unit_index), noise_state(0x9E3779B97F4A7C15ull
                                   ^ (static_cast<quint64>(unit_index) + 1) * 0xBF58476D1CE4E5B9ull)
{ }

// Each call takes four numbers from the generator, in the order current, head, external, ADC;
// another order would change the noise each value gets.
Waveform::Reading Waveform::at(double t)
{
    Reading reading;
    // A 30 s swing between about 10 A and 90 A.
    reading.primary_current
        = 50.0 + 40.0 * std::sin(two_pi * t / 30.0 + phase) + 0.02 * next_uniform();
    reading.head_temp
        = hundredths(35.0 + 0.8 * std::sin(two_pi * t / 600.0 + phase) + 0.02 * next_uniform());
    reading.ext_temp = hundredths(
        23.0 + 0.5 * std::sin(two_pi * t / 900.0 + 2.0 * phase) + 0.02 * next_uniform());
    reading.adc_temp = hundredths(
        41.0 + 0.6 * std::sin(two_pi * t / 420.0 + 0.5 * phase) + 0.02 * next_uniform());
    return reading;
}

// Advances the same generator as at(), so a call here changes the noise of the samples after it.
double Waveform::noise(double amplitude)
{
    return amplitude * next_uniform();
}

double Waveform::next_uniform()
{
    // xorshift64*: cheap enough for every sample at 100 kHz.
    noise_state ^= noise_state >> 12;
    noise_state ^= noise_state << 25;
    noise_state ^= noise_state >> 27;
    // The shift leaves 53 bits, which a double holds exactly. Divided by 2^52 they span 0 up to
    // just below 2, so the result reaches -1 but not 1.
    const quint64 bits = (noise_state * 0x2545F4914F6CDD1Dull) >> 11;
    return static_cast<double>(bits) / static_cast<double>(1ull << 52) - 1.0;
}
