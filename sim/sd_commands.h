// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class Command_table;
class Sd_card;
class Sd_transfer;
struct Unit_settings;

// What the SD commands need to know of the rest of the unit.
struct Sd_hooks
{
    std::function<bool()> busy; // streaming samples: no listing, reading or removing
    std::function<void()> mount_failed; // SD:MOUNT found no card
    std::function<void()> unmounting; // before SD:UNMOUNT takes the card away
};

// SD:MOUNT, SD:UNMOUNT, SD:?, SD:LS, SD:SIZE:, SD:READ: and SD:RM:. All but
// mounting answer NAK on an unmounted card; listing, reading and removing
// also while busy().
void add_sd_commands(Command_table &table, Sd_card &card, Sd_transfer &transfers,
    Unit_settings &settings, const Sd_hooks &hooks);
