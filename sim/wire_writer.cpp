// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/wire_writer.h"

#include "sim/transport.h"

#include <iterator>

namespace {
// One running counter indexes both tables. With seven lengths and four delays the pairs repeat
// only after 28 pieces.
constexpr int piece_lengths[] = {1, 3, 2, 5, 4, 2, 6};
constexpr int piece_delays_ms[] = {2, 4, 1, 3};
} // namespace

Wire_writer::Wire_writer(Transport &transport, bool split, QObject *parent)
    : QObject(parent), transport(transport), split(split)
{
    // Single shot, because each piece brings its own delay to the next one.
    piece_timer.setSingleShot(true);
    piece_timer.setTimerType(Qt::PreciseTimer);
    connect(&piece_timer, &QTimer::timeout, this, &Wire_writer::send_next_piece);
}

void Wire_writer::send(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    if (!split) {
        // Pieces of a cut write still waiting go first.
        if (pieces.isEmpty())
            transport.write(bytes);
        else
            enqueue(bytes, 0);
        return;
    }
    // At least a quarter of the write per piece keeps every reply within four
    // reads of the receiver.
    const int shortest = (bytes.size() + 3) / 4;
    for (int at = 0; at < bytes.size();) {
        // Ten bytes from round 0: shortest is 3, so the lengths come out as 3, 3, 3 and 5, and mid
        // clips the last to the one byte left. The counter has moved on when the delay is picked,
        // so the first delay is 4 ms.
        const int length = qMax(shortest, piece_lengths[round++ % std::size(piece_lengths)]);
        enqueue(bytes.mid(at, length), piece_delays_ms[round % std::size(piece_delays_ms)]);
        at += length;
    }
}

void Wire_writer::send_cut(const QByteArray &bytes, int at, int delay_ms)
{
    // A cut outside the write would leave one piece empty, so the bytes go out as a normal write.
    if (at <= 0 || at >= bytes.size()) {
        send(bytes);
        return;
    }
    enqueue(bytes.left(at), delay_ms);
    enqueue(bytes.mid(at), 0);
}

void Wire_writer::enqueue(const QByteArray &bytes, int delay_ms)
{
    pieces.enqueue({bytes, delay_ms});
    queued_bytes += bytes.size();
    // A running timer is waiting out the delay of the piece before; starting it again would cut
    // that short.
    if (!piece_timer.isActive())
        piece_timer.start(0);
}

qint64 Wire_writer::backlog() const
{
    return queued_bytes + transport.pending_bytes();
}

// Drops the waiting pieces without emitting became_idle.
void Wire_writer::clear()
{
    pieces.clear();
    queued_bytes = 0;
    piece_timer.stop();
}

void Wire_writer::send_next_piece()
{
    if (pieces.isEmpty())
        return;
    const Piece piece = pieces.dequeue();
    queued_bytes -= piece.bytes.size();
    transport.write(piece.bytes);
    // The last piece's own delay is not waited out: the signal comes right after its write.
    if (pieces.isEmpty()) {
        emit became_idle();
        return;
    }
    piece_timer.start(piece.delay_ms);
}
