#include "transfer_assembler.h"

#include "listing.h"

#include <algorithm>

namespace {

constexpr int tail_size = 16;

qint64 count_line_ends(const QByteArray &bytes)
{
    return bytes.count('\r') + bytes.count('\n');
}

} // namespace

qint64 Transfer_limits::read_time_limit_ms(qint64 expected_size) const
{
    if (expected_size < 0 || min_bytes_per_second <= 0)
        return ceiling_ms;
    const qint64 by_size = expected_size / min_bytes_per_second * 1000;
    return std::min(ceiling_ms, floor_ms + by_size);
}

Transfer_assembler::Progress Transfer_assembler::take(const QByteArray &bytes)
{
    received_bytes += bytes.size();
    if (received_bytes > size_limit) {
        kept_chunks.clear();
        return Progress::too_large;
    }
    if (bytes.isEmpty())
        return Progress::receiving;
    const bool tail_is_whole = received_bytes <= tail_size;
    tail = bytes.size() >= tail_size ? bytes.right(tail_size) : (tail + bytes).right(tail_size);
    if (!was_cut) {
        line_ends += line_end_limit >= 0 ? count_line_ends(bytes) : 0;
        if (line_end_limit >= 0 && line_ends > line_end_limit) {
            was_cut = true;
        }
        kept_chunks.append(QString::fromLatin1(bytes.constData(), bytes.size()));
        kept_bytes += bytes.size();
    }
    int terminator = acknowledgement_line_length(tail, tail_is_whole);
    if (terminator == 0)
        return Progress::receiving;
    if (expected_size >= 0 && received_bytes - terminator < expected_size)
        return Progress::receiving;
    if (was_cut)
        return Progress::acknowledged;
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
