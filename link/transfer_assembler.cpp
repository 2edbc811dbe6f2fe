// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/transfer_assembler.h"

#include "link/listing.h"

#include <algorithm>

namespace {

constexpr int tail_size = 16;

// Counts characters, not lines: a "\r\n" pair counts as two, and so does each such pair against
// line_end_limit.
qint64 count_line_ends(const QByteArray &bytes)
{
    return bytes.count('\r') + bytes.count('\n');
}

// What may follow the letters ACK on the unit's closing line, in any number.
bool ends_the_ack_line(char c)
{
    return c == ' ' || c == '\r' || c == '\n';
}

} // namespace

// A negative size means unknown and gets the ceiling. For 100000 bytes at 200 per second: 500 s,
// so 500000 ms plus the floor of 30000 gives 530000 ms. The integer division comes first, so a
// size below the rate adds nothing.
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
    // Runs even after the content was cut, because the transfer still ends only at its ACK line.
    follow_the_end(bytes);
    // The chunk that crosses the line end limit is still kept whole; dropping starts with the next
    // read.
    if (!was_cut) {
        line_ends += line_end_limit >= 0 ? count_line_ends(bytes) : 0;
        if (line_end_limit >= 0 && line_ends > line_end_limit) {
            was_cut = true;
        }
        kept_chunks.append(QString::fromLatin1(bytes.constData(), bytes.size()));
        kept_bytes += bytes.size();
    }
    qint64 terminator = acknowledgement_line_length();
    if (terminator == 0)
        return Progress::receiving;
    // With 100 bytes announced and 60 received, ending in a 4-byte ACK line, only 56 can be
    // content, so that line is taken as content and the transfer goes on.
    if (expected_size >= 0 && received_bytes - terminator < expected_size)
        return Progress::receiving;
    if (was_cut)
        return Progress::acknowledged;
    // The ACK line may be spread over several chunks: of 5 bytes with a last chunk of 2, that
    // chunk goes and 3 characters come off the one before. Counting bytes as characters works
    // because Latin-1 maps them one to one.
    while (terminator > 0 && !kept_chunks.isEmpty()) {
        QString &last = kept_chunks.last();
        const int cut = int(std::min(terminator, qint64(last.size())));
        last.chop(cut);
        terminator -= cut;
        kept_bytes -= cut;
        if (last.isEmpty())
            kept_chunks.removeLast();
    }
    return Progress::acknowledged;
}

// Splits what arrived at its last byte that is neither blank nor line end. "ACK \r" followed by a
// read of "\n" leaves the text tail ending in ACK and lengthens the run from 2 to 3.
void Transfer_assembler::follow_the_end(const QByteArray &bytes)
{
    int last_text = bytes.size() - 1;
    while (last_text >= 0 && ends_the_ack_line(bytes[last_text]))
        --last_text;
    if (last_text < 0) {
        end_run_tail = (end_run_tail + bytes).right(tail_size);
        end_run_length += bytes.size();
        end_run_has_cr = end_run_has_cr || bytes.contains('\r');
        return;
    }
    const QByteArray end_run = bytes.mid(last_text + 1);
    // New text puts the former closing run in the middle of the text, so that run joins the text
    // tail ahead of the new bytes.
    text_tail = (text_tail + end_run_tail + bytes.left(last_text + 1)).right(tail_size);
    end_run_tail = end_run.right(tail_size);
    end_run_length = end_run.size();
    end_run_has_cr = end_run.contains('\r');
}

qint64 Transfer_assembler::acknowledgement_line_length() const
{
    // Only the letters and what precedes them need looking at; the blanks and line ends after
    // them may be any number (a run longer than the tail is counted, not kept).
    const bool text_tail_is_whole = received_bytes - end_run_length <= tail_size;
    // A single '\r' stands in for the whole run. If the probe yields 4 and the real run is 6 bytes
    // long, the length is 4 - 1 + 6 = 9.
    const QByteArray probe = end_run_has_cr ? text_tail + '\r' : text_tail;
    const int line = ::acknowledgement_line_length(probe, text_tail_is_whole);
    return line == 0 ? 0 : line - (probe.size() - text_tail.size()) + end_run_length;
}

// Hands the chunks over without copying them. The byte count and the tails stay, so the end of the
// transfer is still followed afterwards.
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
