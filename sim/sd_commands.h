#pragma once

#include <functional>

class Command_table;
class Sd_card;
class Sd_transfer;
struct Unit_settings;

// SD:MOUNT, SD:UNMOUNT, SD:?, SD:LS, SD:SIZE:, SD:READ: and SD:RM:. All but
// mounting answer NAK on an unmounted card; listing, reading and removing
// also while busy() (the unit is streaming samples).
void add_sd_commands(Command_table &table, Sd_card &card, Sd_transfer &transfers,
    Unit_settings &settings, std::function<bool()> busy);
