// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Where a Save dialog starts: the folder the operator saved in last, while it
// still exists, else the user's documents folder. Never the program's own
// folder or the working folder, which for an installed program is read-only.
namespace Save_folder {

// The path to offer for a file called file_name.
QString start_path(const QString &file_name);

// Remembers the folder of a file the operator chose; an empty path (the
// dialog was cancelled) changes nothing.
void remember(const QString &chosen_path);

} // namespace Save_folder
