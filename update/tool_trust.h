// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Whether a program found on disk may be run on the operator's behalf: it and its folder must
// belong to root or to the operator and be writable by no one else, so that no other local
// user can have put it there or replaced it.
namespace Tool_trust {

// Empty when the program at path (a canonical path) may be run; otherwise why not.
QString refusal(const QString &path);

} // namespace Tool_trust
