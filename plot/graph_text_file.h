#pragma once

#include "file_writing.h"

#include <QList>
#include <QString>

class QCPGraph;

// The graph text file: one TAB-separated line per point index, the first graph's time as text
// and every graph's value with six significant digits, lines ended by "\n\r". Files of this
// form exist and other tools read them, so the layout never changes.
namespace Graph_text_file {

// The graphs can go into one file only when they hold the same number of points.
bool same_lengths(const QList<QCPGraph *> &graphs);

// The name the save dialog proposes for graphs whose first one is called graph_name.
QString proposed_name(const QString &graph_name);

// A key (seconds since the epoch) as the file's time text: whole seconds, local time, English
// day and month names ("Tue Nov 14 22:13:20 2023") whatever the locale.
QString time_text(double key);

// The complete text of the file, with its "\n\r" line ends.
QString text(const QList<QCPGraph *> &graphs);

// Writes the file in text mode with the stream's default codec. The graphs must have the same
// lengths.
Write_result write(const QString &path, const QList<QCPGraph *> &graphs);

} // namespace Graph_text_file
