// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Whether a folder may hold recordings: not one of the system's own file systems (devices,
// processes, the kernel's objects), where a file either lands among device nodes or cannot be
// written and its free space means nothing.
namespace Data_folder {

// Empty when folder (which need not exist yet) may hold recordings; otherwise why not.
QString refusal(const QString &folder);

} // namespace Data_folder
