// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "node/unit_service.h"

#include <QList>

// Starts every usable unit of the node together, as the window's Acquire All does: the slaves
// first, the trigger master once every slave has answered its start, and the master with the
// slaves armed on its trigger timed from one base. Replies once, when the master has answered
// (or at once when there is none).
void acquire_all(const QList<Unit_service *> &units, const Command_reply &reply);
// Stops every unit that acquires; replies once all have answered.
void stop_all(const QList<Unit_service *> &units, const Command_reply &reply);
