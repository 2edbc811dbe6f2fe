// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

// Every message of the program goes to standard error as one line; with priorities on, each
// line starts with the journal's "<N>" priority, which systemd reads off a service's stream.
void install_journal_log(bool priorities);

// One message as one line: line ends and other control characters become spaces.
QString journal_line(QtMsgType type, const QString &message, bool priorities);
