// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/cli_options.h"

// korvex-cli's actions on a unit served by a node, through the broker; the exit status.
int run_through_broker(const Cli_options &options);
