// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/closing_watch.h"

void Closing_watch::greeted()
{
    if (!greeted_for.isValid())
        greeted_for.start();
}

bool Closing_watch::loss_keeps_closing(qint64 ms_since_greeting)
{
    const bool soon = ms_since_greeting < quick_loss_ms;
    quick_losses = soon ? quick_losses + 1 : 0;
    if (quick_losses < quick_losses_to_give_up)
        return false;
    quick_losses = 0;
    return true;
}

bool Closing_watch::loss_keeps_closing()
{
    return loss_keeps_closing(greeted_for.isValid() ? greeted_for.elapsed() : -1);
}
