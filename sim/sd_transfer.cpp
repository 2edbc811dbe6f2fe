#include "sd_transfer.h"

namespace {
// Chunk lengths cycle through these, so chunk borders fall anywhere in a line.
constexpr int chunk_sizes[] = {4096, 2500, 3333, 1800, 4096, 3000, 2048};
} // namespace

Sd_transfer::Sd_transfer(const QByteArray &reply_line_end) : ack_line("ACK" + reply_line_end) { }

QByteArrayList Sd_transfer::listing(const QByteArrayList &names, bool ack_with_last)
{
    QByteArrayList writes;
    for (const QByteArray &name : names)
        writes.append(name + "\r\n");
    return finished(writes, ack_with_last);
}

QByteArrayList Sd_transfer::file(const QByteArray &content, bool ack_with_last)
{
    QByteArrayList writes;
    for (int at = 0; at < content.size();) {
        const int size = chunk_sizes[chunk_round++ % std::size(chunk_sizes)];
        writes.append(content.mid(at, size));
        at += size;
    }
    return finished(writes, ack_with_last);
}

QByteArrayList Sd_transfer::finished(QByteArrayList writes, bool ack_with_last) const
{
    if (ack_with_last && !writes.isEmpty())
        writes.last().append(ack_line);
    else
        writes.append(ack_line);
    return writes;
}
