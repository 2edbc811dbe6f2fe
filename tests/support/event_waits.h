// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How long a test waits (QTRY_*_WITH_TIMEOUT, qWaitFor, window exposure) for something that is
// sure to come: a window being shown, a unit's answer, a row's new face. It is an upper bound
// that a working program never reaches, so it is long: a loaded, sanitized build on a shared X
// server can take seconds for a window that takes milliseconds on an idle machine. A wait for
// something that must NOT happen is no such bound and keeps its own, short time.
namespace Event_wait {
constexpr int ms = 60000;
}
