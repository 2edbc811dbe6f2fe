// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Bytes that end a multi-chunk transfer: the unit's "ACK" line at the very end of what it sent,
// that is "ACK" at the start of the text or after a line end, followed by a "\r" (blanks and line
// feeds may follow). The letters ACK inside a file line ("BACKUP-ACKNOWLEDGED") do not count.
// Returns the length of that line at the end of text, or 0 when text does not end with one.
// text_is_whole: text is everything received so far, so its first byte starts a line.
int acknowledgement_line_length(const QByteArray &text, bool text_is_whole);

// The file names of an SD listing: one per line of the received text, whatever chunks it came
// in, without trailing blanks; blank lines are dropped.
QStringList listing_file_names(const QList<QString> &chunks);
