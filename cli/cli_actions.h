// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/cli_options.h"

// Each action of korvex-cli on an open session; returns the exit status.
class Link_session;

int action_info(Link_session &session);
int action_run(Link_session &session, const QList<Queued_command> &commands);
int action_acquire(Link_session &session, const Cli_options &options);
int action_sd_list(Link_session &session);
int action_sd_read(Link_session &session, const Cli_options &options);
