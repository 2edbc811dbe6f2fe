// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// Bookkeeping of one acquisition: when it started, at what rate, and which
// sample counters have been handed out. Samples are due by elapsed time, so
// any number of them can be produced in one batch.
class Acquisition
{
public:
    // acq:ON in trigger-in mode: acquiring, but no sample until the trigger.
    void arm();
    void start(qint64 start_ns, double rate_hz, unsigned channels);
    void stop();
    // The counter starts again at 1 from now, as after a restart of the unit's sampling.
    void restart_counter(qint64 now_ns);

    bool active() const { return state != State::idle; }
    bool waiting_for_trigger() const { return state == State::armed; }
    bool running() const { return state == State::running; }

    qint64 start_ns() const { return started_ns; }
    double rate_hz() const { return rate; }
    unsigned channels() const { return channel_set; }

    // Counter of the next sample not yet handed out (the first is 1).
    qint64 next_counter() const { return next; }
    // Last counter due at now_ns; below next_counter() when nothing is due.
    qint64 last_due(qint64 now_ns) const;
    // Seconds from the start to the moment the sample was taken.
    double sample_time(qint64 counter) const;
    void hand_out_through(qint64 counter);

private:
    enum class State { idle, armed, running };
    State state = State::idle;
    qint64 started_ns = 0;
    double rate = 1.0;
    unsigned channel_set = 0;
    qint64 next = 1;
};
