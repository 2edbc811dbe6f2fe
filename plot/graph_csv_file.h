// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "files/file_writing.h"
#include "plot/graph_snapshot.h"

#include <QList>
#include <QString>

// Graphs as comma-separated values at full precision, UTF-8, lines ended by "\n". Graphs that
// share their keys share one pair of time columns ("time": local ISO 8601 with microseconds
// and UTC offset; "seconds since epoch": the key itself), followed by one value column each;
// graphs with other keys or lengths get a time pair of their own further right, and a column
// set that runs out of points leaves its cells empty. Every number is written with the
// fewest digits that read back as the same double.
namespace Graph_csv_file {

// The graphs grouped by identical keys, in the order of their first member.
QList<Graph_snapshot> groups_by_keys(const Graph_snapshot &graphs);

QString iso_time(double key);
// A key in the seconds column: without exponent where it is a date.
QString seconds(double key);
QString number(double value);

QString proposed_name(const QString &graph_name);

// progress, when given, is kept up to date and can stop the write.
Write_result write(
    const QString &path, const Graph_snapshot &graphs, Export_progress *progress = nullptr);

} // namespace Graph_csv_file
