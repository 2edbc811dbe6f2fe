// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/trace_storage.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

namespace {
const quintptr page_size = quintptr(::sysconf(_SC_PAGESIZE));
} // namespace

Trace_storage::Trace_storage()
{
    // An automatic squeeze moves or reallocates the whole trace on the thread that draws it.
    setAutoSqueeze(false);
}

void Trace_storage::reserve(int points)
{
    if (room() >= points)
        return;
    compact();
    mData.reserve(points);
    released_up_to = 0;
}

void Trace_storage::append_in_order(const QCPGraphData *points, int count)
{
    if (count <= 0)
        return;
    if (mData.size() + count > mData.capacity()) {
        if (size() + count <= mData.capacity())
            compact();
        else
            reserve(2 * (size() + count)); // beyond the reservation: grows like a plain vector
    }
    const int old_end = mData.size();
    mData.resize(old_end + count);
    std::copy(points, points + count, mData.begin() + old_end);
}

void Trace_storage::drop_front(int count)
{
    count = qBound(0, count, size());
    mPreallocSize += count;
    release(released_up_to, mPreallocSize);
}

void Trace_storage::clear_points()
{
    const int end = mData.size();
    mData.resize(0);
    mPreallocSize = 0;
    release(0, end);
    released_up_to = 0;
}

void Trace_storage::compact()
{
    if (mPreallocSize == 0)
        return;
    const int old_end = mData.size();
    squeeze(true, false);
    ++compactions_;
    // The old copy of the points beyond the new end is stale.
    release(mData.size(), old_end);
    released_up_to = 0;
}

void Trace_storage::release(int from, int to)
{
    if (to <= from || mData.capacity() == 0)
        return;
    const quintptr base = quintptr(mData.constData());
    const quintptr first
        = (base + quintptr(from) * sizeof(QCPGraphData) + page_size - 1) / page_size * page_size;
    const quintptr last = (base + quintptr(to) * sizeof(QCPGraphData)) / page_size * page_size;
    if (last <= first)
        return;
    ::madvise(reinterpret_cast<void *>(first), last - first, MADV_DONTNEED);
    // The page the range ends in is still in use by the points after it: released next time.
    if (from <= released_up_to)
        released_up_to = qMax(released_up_to, int((last - base) / sizeof(QCPGraphData)));
}
