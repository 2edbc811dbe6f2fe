// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/sd_transfer.h"

#include "sim/sd_files.h"

#include <iterator>

namespace {
// Chunk lengths cycle through these, so chunk borders fall anywhere in a line.
constexpr int chunk_sizes[] = {4096, 2500, 3333, 1800, 4096, 3000, 2048};
} // namespace

// Turns a listing or a file into an ordered list of writes, which finished() completes with the
// acknowledgement line. Both round counters live as long as the object, so results depend on
// earlier transfers.
Sd_transfer::Sd_transfer(const QByteArray &reply_line_end) : ack_line("ACK" + reply_line_end) { }

QByteArrayList Sd_transfer::listing(const QByteArrayList &names)
{
    QByteArrayList writes;
    for (const QByteArray &name : names)
        writes.append(name + "\r\n");
    return finished(writes, false);
}

QByteArrayList Sd_transfer::file(const Sd_file &file)
{
    QByteArrayList writes;
    for (int at = 0; at < file.content.size();) {
        // The cycle carries on from the previous file, so sending the same file twice can cut it
        // differently.
        const int size = chunk_sizes[chunk_round++ % std::size(chunk_sizes)];
        writes.append(file.content.mid(at, size));
        at += size;
    }
    return finished(writes, file.name.compare(ack_file_name, Qt::CaseInsensitive) == 0);
}

QByteArrayList Sd_transfer::finished(QByteArrayList writes, bool ack_with_last)
{
    // The counter stands on the left so that it advances even when gluing is forced.
    ack_with_last = (transfer_round++ % 2 == 1) || ack_with_last;
    if (ack_with_last && !writes.isEmpty())
        writes.last().append(ack_line);
    else
        writes.append(ack_line);
    return writes;
}
