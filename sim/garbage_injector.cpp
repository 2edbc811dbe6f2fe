// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/garbage_injector.h"

#include <iterator>

namespace {
// Gaps between two insertions, in sample lines.
constexpr int gaps[] = {7, 31, 13, 57, 3, 22, 40};
} // namespace

// Copies a batch through and adds a piece of garbage after a line end whenever a countdown of
// lines runs out. The countdown and the round carry over between calls, so the gaps run on across
// batches. The line end must not be empty, since its last byte is what marks a line.
Garbage_injector::Garbage_injector(const QByteArray &line_end) : line_end(line_end) { }

QByteArray Garbage_injector::inject(const QByteArray &batch)
{
    QByteArray out;
    out.reserve(batch.size() + batch.size() / 16);
    const char last_of_line_end = line_end.back();
    int from = 0;
    for (int at = batch.indexOf(last_of_line_end); at >= 0;
         at = batch.indexOf(last_of_line_end, at + 1)) {
        if (--lines_until_garbage > 0)
            continue;
        out.append(batch.constData() + from, at + 1 - from);
        out.append(next_garbage());
        from = at + 1;
        lines_until_garbage = gaps[round % std::size(gaps)];
    }
    out.append(batch.constData() + from, batch.size() - from);
    return out;
}

QByteArray Garbage_injector::next_garbage()
{
    switch (round++ % 5) {
    case 0:
        return QByteArray(3, '\0') + line_end;
    case 1:
        return "GARBAGE" + line_end;
    case 2:
        return "## noise ?? ##" + line_end;
    case 3:
        // The length is given because the text would otherwise end at its first NUL.
        return QByteArray("\0junk\0", 6) + line_end;
    default:
        return "ERR x.y z" + line_end;
    }
}
