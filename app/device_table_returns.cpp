// SPDX-License-Identifier: GPL-3.0-or-later
// What the table makes of a unit that comes back, or keeps going, after a lost link: another
// unit answering at the address, a unit that keeps closing the link soon after each greeting.
#include "app/device_table.h"

#include "dialogs/unit_text.h"
#include "link/dcct_thread.h"

bool Device_table::keeps_closing(int r)
{
    return row(r).closing.edit().loss_keeps_closing();
}

void Device_table::give_up_on_closing_unit(int r)
{
    if (row(r).reconnection->seeking())
        stop_seeking(r);
    show_disconnected(r);
    reconnection_.show_loss_box(r,
        QStringLiteral("the unit keeps closing the link, probably because another program is "
                       "connected to it. It is not tried again until you press Connect."));
}

void Device_table::another_unit_answers(int r)
{
    const QString lost = row(r).reconnection->lost_identity();
    // Nothing of the lost unit is done to this one: no start, no stop, a trace of its own.
    reconnection_.another_unit_answers(r);
    show_face(r);
    reconnection_.show_loss_box(r,
        QStringLiteral("another unit answers at this address instead of %1; nothing was "
                       "started on it")
            .arg(Unit_text::shown(lost)));
}

void Device_table::stop_seeking(int r)
{
    reconnection_.stop(r);
    // The acquisition cut short by the loss will not go on in this row.
    emit unit_released(row(r).thread);
}
