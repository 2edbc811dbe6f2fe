// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The viewers of bench/remote_viewers: the benchmark starts itself again once per viewer, in a
// role, and tells it by lines on standard input when to measure and when to report.
namespace remote_bench {

// The node's topics in the benchmark.
const QString topic_prefix = QStringLiteral("korvex/bench");
// A heartbeat this much late counts as a late beat in a viewer's figures.
constexpr double late_beat_ms = 5.0;

// A real main window with the node's units as remote rows (remembered broker rows); its figures
// go to standard output as one JSON line. Returns the process's exit status.
int remote_viewer(int broker_port, const QStringList &levels, double seconds);
// The same units connected directly, started from its own buttons at rate_hz.
int direct_viewer(const QStringList &units, int rate_hz, double seconds);

} // namespace remote_bench
