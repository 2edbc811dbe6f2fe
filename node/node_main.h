// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// korvex-node's command line, configuration and run until SIGTERM or SIGINT.
int run_node(int argc, char *argv[]);
