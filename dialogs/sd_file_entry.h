// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// One line of the SD file list, "<name>   Size: <kB> kB" ("<bytes> B" below a kilobyte), and
// the way back from it.
namespace Sd_file_entry {

// size_bytes below 0 stands for a size the unit did not give; it shows as "?".
QString text(const QString &name, double size_bytes);
// The file name as the listing gave it: everything before the size separator.
QString file_name(const QString &entry);
// The kB figure; 0 when it is not a number ("?").
double size_kb(const QString &entry);
// A name for the local copy: the last path part of the card's name, with every character that
// is not allowed in a file name replaced, so it can never leave the folder the operator picks.
QString proposed_file_name(const QString &card_name);

} // namespace Sd_file_entry
