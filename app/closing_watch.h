// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>

// Tells a unit that keeps closing the link soon after each greeting: another client of the unit
// takes the link over as soon as this one has greeted it, and this one takes it back at its next
// attempt, so each loss follows its greeting closely. Such a unit is not tried again and again.
class Closing_watch
{
public:
    // A loss this soon after the greeting counts as the unit closing the link on us; after this
    // many in a row the row stops trying.
    static constexpr qint64 quick_loss_ms = 5000;
    static constexpr int quick_losses_to_give_up = 3;

    // The unit answered the greeting of the current run, or a new run starts.
    void greeted();
    void run_started() { greeted_for.invalidate(); }
    // The operator's own Connect starts the count anew.
    void forget_losses() { quick_losses = 0; }
    // Counts the loss of a greeted link, ms_since_greeting after the greeting (negative when
    // the run was never greeted); true when the unit keeps closing the link.
    bool loss_keeps_closing(qint64 ms_since_greeting);
    // The loss of the current run; see loss_keeps_closing.
    bool loss_keeps_closing();

private:
    // Since the unit answered the greeting of the current run; invalid before.
    QElapsedTimer greeted_for;
    int quick_losses = 0;
};
