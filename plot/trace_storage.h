// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <qcustomplot.h>

#include <memory>

// The point container of one trace, made for a trace that grows at one end and loses its oldest
// points at the other while it is drawn. Its room is reserved once as a ring: the same memory is
// mapped twice, one copy after the other, so the points held always lie one after another in
// the container, and when the newest reach the end of the second copy the trace goes on from
// the same place in the first. Neither appending nor dropping the oldest ever moves a point,
// and the memory pages of dropped points go back to the system. Reserved room that no point
// uses costs address space, not memory. Where the ring cannot be made the room is one block,
// and the trace moves to its front once the dropped points have used up the room behind it.
class Trace_storage : public QCPGraphDataContainer
{
public:
    Trace_storage();
    ~Trace_storage();

    // Room for this many points held at once, without moving them later.
    void reserve(int points);
    int room() const;
    // Points that can still be appended before the trace has to be moved.
    int tail_room() const;
    // Moves the trace to the front of its block, making the room of the dropped points usable;
    // a ring has nothing to move.
    void compact();
    // Points in key order, none before the newest point held.
    void append_in_order(const QCPGraphData *points, int count);
    // The same from a column of keys and one of values.
    void append_in_order(const double *keys, const double *values, int count);
    // Points in key order that replace every point held: their block becomes the trace's, so
    // nothing is copied.
    void adopt(QVector<QCPGraphData> points);
    // Points in key order, some before the newest held: merged into the trace.
    void merge(const QCPGraphData *points, int count);
    // Forgets the count oldest points.
    void drop_front(int count);
    // Forgets every point; the reserved room stays, its memory goes back to the system.
    void clear_points();
    // Times the whole trace was moved (copied) since the storage was created.
    int compactions() const { return compactions_; }
    // Times the newest points went on from the start of the ring.
    int wraps() const { return wraps_; }
    bool is_ring() const;

private:
    struct Ring;
    // The ring, if it still holds the container's points: someone may have replaced or shared
    // the container's block since.
    Ring *live_ring() const;
    bool make_ring(int points);
    // Gives up the ring of an old block, which is about to be freed or stays with its sharers.
    static void retire(std::unique_ptr<Ring> old, const QVector<QCPGraphData> &block);
    // Moves the points to a plain block of room for this many.
    void to_plain(int points);
    // Makes room for count more points at the end; false if the ring has to grow.
    bool ring_room_for(int count);
    // Makes room for count more points at the end and returns where they go.
    QCPGraphData *grow_end(int count);
    void release_dropped();
    void unmap_stale_pages();
    // Gives the memory pages of the points [from, to) of a plain block back to the system.
    void release(int from, int to);

    std::unique_ptr<Ring> ring;
    int released_up_to = 0; // plain block: points at its front whose pages are released
    int compactions_ = 0;
    int wraps_ = 0;
};
