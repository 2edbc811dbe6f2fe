// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/listing.h"

#include <QRegularExpression>

// Picks apart the text of a multi-chunk transfer: the closing acknowledgement is found by scanning
// back from the end, and names are split only after the chunks are joined, so a name cut between
// two chunks comes out whole.
int acknowledgement_line_length(const QByteArray &text, bool text_is_whole)
{
    int end = text.size();
    bool carriage_return = false;
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\n' || text[end - 1] == '\r')) {
        carriage_return = carriage_return || text[end - 1] == '\r';
        --end;
    }
    if (!carriage_return || end < 3 || text.mid(end - 3, 3) != "ACK")
        return 0;
    // For "a.txt\rACK\r\n" end is 9 and start is 6; the "\r" at 5 precedes it, so the result is 11
    // - 6 = 5.
    const int start = end - 3;
    const bool line_starts_there
        = start == 0 ? text_is_whole : (text[start - 1] == '\r' || text[start - 1] == '\n');
    return line_starts_there ? text.size() - start : 0;
}

QStringList listing_file_names(const QList<QString> &chunks)
{
    static const QRegularExpression line_end(QStringLiteral("[\r\n]"));
    QStringList names;
    const QStringList lines = chunks.join(QString()).split(line_end);
    for (QString line : lines) {
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        // Trimming serves only this test: leading blanks stay part of the name.
        if (!line.trimmed().isEmpty())
            names.append(line);
    }
    return names;
}
