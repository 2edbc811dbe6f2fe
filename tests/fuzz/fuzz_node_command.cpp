// SPDX-License-Identifier: GPL-3.0-or-later
// A command as the broker delivers it, from anyone: refused with a reason, or accepted as one
// of the node's actions whose value can reach the unit only as a value.
#include "node/node_command.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const Fuzz_input input(data, size);
    const bool for_node = input.option(0) & 1;
    Node_command command;
    QString why;
    const bool accepted = decode_command(input.body, for_node, command, why);
    FUZZ_CHECK(accepted == why.isEmpty());
    if (!accepted)
        return 0;
    FUZZ_CHECK(input.body.size() <= Command_limits::payload_bytes);
    using Action = Node_command::Action;
    const bool node_action
        = command.action == Action::acquire_all || command.action == Action::stop_all;
    FUZZ_CHECK(node_action == for_node);
    if (command.action == Action::set) {
        FUZZ_CHECK(command.setting != nullptr);
        FUZZ_CHECK(!command.value.isEmpty() && command.value.size() <= Command_limits::value_chars);
        for (QChar c : command.value)
            FUZZ_CHECK(c.unicode() >= 0x20 && c.unicode() < 0x7f && c != QLatin1Char(':'));
        FUZZ_CHECK(!command_text(command).isEmpty());
    }
    Node_command again;
    QString why_again;
    FUZZ_CHECK(decode_command(input.body, for_node, again, why_again));
    FUZZ_CHECK(again.action == command.action && again.setting == command.setting
        && again.value == command.value);
    return 0;
}
