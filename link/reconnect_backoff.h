// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// The waits between attempts to reach a unit again after its link was lost: the first wait, then
// each twice the one before, up to the longest.
class Reconnect_backoff
{
public:
    explicit Reconnect_backoff(int first_ms = 1000, int longest_ms = 30000)
        : first_ms(qMax(1, first_ms)), longest_ms(qMax(this->first_ms, longest_ms))
    {
        restart();
    }

    // Back to the first wait, as after a loss.
    void restart()
    {
        next_ms = first_ms;
        attempts_ = 0;
    }

    // The wait before the next attempt; the one after it is longer.
    int take_wait()
    {
        const int wait = next_ms;
        next_ms = next_ms > longest_ms / 2 ? longest_ms : 2 * next_ms;
        ++attempts_;
        return wait;
    }

    // Waits taken since the last restart: the number of the attempt waited for.
    int attempts() const { return attempts_; }

private:
    int first_ms;
    int longest_ms;
    int next_ms = 0;
    int attempts_ = 0;
};
