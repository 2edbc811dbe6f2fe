// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/acquisition.h"

#include <cmath>

void Acquisition::arm()
{
    state = State::armed;
    next = 1;
}

void Acquisition::start(qint64 start_ns, double rate_hz, unsigned channels)
{
    state = State::running;
    started_ns = start_ns;
    rate = rate_hz;
    channel_set = channels;
    next = 1;
}

void Acquisition::restart_counter(qint64 now_ns)
{
    if (state != State::running)
        return;
    started_ns = now_ns;
    next = 1;
}

void Acquisition::stop()
{
    state = State::idle;
}

qint64 Acquisition::last_due(qint64 now_ns) const
{
    if (state != State::running || now_ns < started_ns)
        return next - 1;
    // Sample k is taken k periods after the start, so that its counter over
    // the rate is its time, which is how the program times samples.
    const double periods = static_cast<double>(now_ns - started_ns) * rate / 1e9;
    return static_cast<qint64>(std::floor(periods));
}

double Acquisition::sample_time(qint64 counter) const
{
    return static_cast<double>(counter) / rate;
}

void Acquisition::hand_out_through(qint64 counter)
{
    if (counter >= next)
        next = counter + 1;
}
