// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

// Runs the event loop for the given time.
void run_events_for(int ms);

// Runs the event loop (blocking, not spinning: the main thread must not compete with the
// threads it measures) until done() holds or the time is up; returns done().
bool wait_for(const std::function<bool()> &done, int timeout_ms);
