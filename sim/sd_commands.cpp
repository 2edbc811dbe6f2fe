// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/sd_commands.h"

#include "sim/command_table.h"
#include "sim/sd_card.h"
#include "sim/sd_transfer.h"
#include "sim/unit_settings.h"

// Registers the SD card commands, joining the card, the transfer builder and the unit's hooks.
// Mounting, unmounting, listing and reading build their replies themselves, while removal only
// reports success or failure to the table. The hooks busy is called without a test, so it must be
// set; the other two may be empty.
void add_sd_commands(Command_table &table, Sd_card &card, Sd_transfer &transfers,
    Unit_settings &settings, Sd_hooks hooks)
{
    // Copied into the handlers, which outlive the hooks parameter.
    const std::function<bool()> busy = hooks.busy;
    table.add_query("sd:mount", [&table, &card, mount_failed = hooks.mount_failed] {
        if (card.mount())
            return table.ack();
        if (mount_failed)
            mount_failed();
        return table.nak();
    });
    table.add_query("sd:unmount", [&table, &card, &settings, unmounting = hooks.unmounting] {
        // Runs while the card is still mounted, so the hook can finish work that needs it.
        if (unmounting)
            unmounting();
        card.unmount();
        settings.save_on = false; // nothing left to save to
        return table.ack();
    });
    table.add_query(
        "sd:?", [&table, &card] { return table.data(card.mounted() ? "MOUNTED" : "UNMOUNTED"); });
    table.add_query("sd:ls", [&table, &card, &transfers, busy] {
        if (!card.mounted() || busy())
            return table.nak();
        return Reply::transfer(transfers.listing(card.names()));
    });
    table.add_setter("sd:read:", [&table, &card, &transfers, busy](const QByteArray &name) {
        // The card is searched only when mounted and not busy, so one null test covers all three
        // refusals.
        const Sd_file *file = card.mounted() && !busy() ? card.find(name) : nullptr;
        if (!file)
            return table.nak();
        return Reply::transfer(transfers.file(*file));
    });
    table.add_setter("sd:size:", [&table, &card](const QByteArray &name) {
        const Sd_file *file = card.mounted() ? card.find(name) : nullptr;
        return file ? table.data(QByteArray::number(file->content.size())) : table.nak();
    });
    table.add_setting("sd:rm:", [&card, busy](const QByteArray &name) {
        // The removal stands last because it changes the card; it also fails for an unknown name
        // or the file being written.
        return card.mounted() && !busy() && card.remove(name);
    });
}
