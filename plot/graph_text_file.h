// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "files/file_writing.h"
#include "plot/graph_snapshot.h"

#include <QString>

// The graph text file: one TAB-separated line per point index, the first graph's time as text
// and every graph's value with six significant digits, lines ended by "\n\r". Files of this
// form exist and other tools read them, so the layout never changes.
namespace Graph_text_file {

// The graphs can go into one file only when they hold the same number of points.
bool same_lengths(const Graph_snapshot &graphs);

// The name the save dialog proposes for graphs whose first one is called graph_name.
QString proposed_name(const QString &graph_name);

// A key (seconds since the epoch) as the file's time text: whole seconds, local time, English
// day and month names ("Tue Nov 14 22:13:20 2023") whatever the locale.
QString time_text(double key);

// A graph name as the header holds it: control characters (a TAB or a line end would add a
// column or a line) become blanks.
QString header_name(const QString &name);

// The complete text of the file, with its "\n\r" line ends.
QString text(const Graph_snapshot &graphs);

// Writes the file in text mode with the stream's default codec. The graphs must have the same
// lengths. progress, when given, is kept up to date and can stop the write.
Write_result write(
    const QString &path, const Graph_snapshot &graphs, Export_progress *progress = nullptr);

} // namespace Graph_text_file
