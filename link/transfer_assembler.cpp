#include "transfer_assembler.h"

#include "listing.h"

#include <algorithm>

namespace {

constexpr int tail_size = 16;

void remove_nul_bytes(QByteArray &bytes)
{
    bytes.truncate(int(std::remove(bytes.begin(), bytes.end(), '\0') - bytes.begin()));
}

} // namespace

Transfer_assembler::Progress Transfer_assembler::take(const QByteArray &received)
{
    received_bytes += received.size();
    if (received_bytes > size_limit) {
        kept_chunks.clear();
        return Progress::too_large;
    }
    QByteArray bytes = received;
    // A NUL inside a file must not cost the rest of the chunk (or the ACK behind it).
    remove_nul_bytes(bytes);
    if (bytes.isEmpty())
        return Progress::receiving;
    kept_chunks.append(QString::fromLatin1(bytes));
    kept_bytes += bytes.size();
    const bool tail_is_whole = kept_bytes <= tail_size;
    tail = bytes.size() >= tail_size ? bytes.right(tail_size) : (tail + bytes).right(tail_size);
    int terminator = acknowledgement_line_length(tail, tail_is_whole);
    if (terminator == 0)
        return Progress::receiving;
    while (terminator > 0 && !kept_chunks.isEmpty()) {
        QString &last = kept_chunks.last();
        const int cut = std::min(terminator, int(last.size()));
        last.chop(cut);
        terminator -= cut;
        kept_bytes -= cut;
        if (last.isEmpty())
            kept_chunks.removeLast();
    }
    return Progress::acknowledged;
}

QList<QString> Transfer_assembler::take_chunks()
{
    QList<QString> taken;
    taken.swap(kept_chunks);
    kept_bytes = 0;
    return taken;
}

qint64 Transfer_assembler::content_size() const
{
    return kept_bytes;
}
