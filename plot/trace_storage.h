// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <qcustomplot.h>

// The point container of one trace, made for a trace that grows at one end and loses its oldest
// points at the other while it is drawn. Its room is reserved once, so appending never moves the
// trace; dropping the oldest points only moves the start of the trace, and their memory pages go
// back to the system. When the room runs out the trace is moved once to the front of its block.
// Reserved room that no point has used yet costs address space, not memory.
class Trace_storage : public QCPGraphDataContainer
{
public:
    Trace_storage();

    // Room for this many points from the oldest one held on, without moving them later.
    void reserve(int points);
    int room() const { return mData.capacity() - mPreallocSize; }
    // Points that can still be appended before the trace has to be moved to the front.
    int tail_room() const { return mData.capacity() - mData.size(); }
    // Moves the trace to the front of its block, making the room of the dropped points usable.
    void compact();
    // Points in key order, none before the newest point held.
    void append_in_order(const QCPGraphData *points, int count);
    // Forgets the count oldest points.
    void drop_front(int count);
    // Forgets every point; the reserved room stays, its memory goes back to the system.
    void clear_points();
    // Times the trace was moved to the front of its block since it was created.
    int compactions() const { return compactions_; }

private:
    // Gives the memory pages of the points [from, to) of the block back to the system.
    void release(int from, int to);

    int released_up_to = 0; // points at the front of the block whose pages are already released
    int compactions_ = 0;
};
