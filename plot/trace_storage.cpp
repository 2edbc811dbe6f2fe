// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/trace_storage.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

namespace {
const quintptr page_size = quintptr(::sysconf(_SC_PAGESIZE));
constexpr quintptr point_size = sizeof(QCPGraphData);
// A Qt 5 container holds at most 2 GiB, its header included.
constexpr qint64 most_block_points = (qint64(INT_MAX) - 64) / qint64(point_size);
// A block this large comes straight from the system, not from the heap: the ring's pages are
// replaced inside it, and the block goes back to the system as a whole when it is freed.
constexpr int least_ring_block_points = int(64 * 1024 * 1024 / point_size);
// Stale page-table entries of a ring given up per append, so that no single batch pays for all.
constexpr quintptr unmapped_per_append = 8 * 1024 * 1024;

void map_anonymous(char *at, quintptr bytes)
{
    // Should this fail, the old mapping stays, which is harmless: the block comes straight from
    // the system and goes back to it as a whole, whatever is mapped inside it.
    static_cast<void>(
        ::mmap(at, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0));
}
} // namespace

// One memory file mapped twice, the second copy right after the first, inside the container's
// block. Point i of the container and point i + length are the same memory, so the trace can
// step back by length points at any time without moving a byte.
struct Trace_storage::Ring
{
    ~Ring()
    {
        if (fd >= 0)
            ::close(fd);
    }
    // The container index one past the last point that lies wholly inside the two copies.
    int end() const { return first + 2 * length - 1; }
    // Page numbers count from the ring's first page as if the copies went on for ever.
    qint64 page_of(int index) const
    {
        const qint64 number = qint64(index - first) + wrapped * qint64(length);
        return qint64((lead + quintptr(number) * point_size) / page_size);
    }
    void punch(qint64 from_page, qint64 to_page) const
    {
        const qint64 pages = qint64(bytes / page_size);
        if (to_page - from_page >= pages) {
            ::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, 0, off_t(bytes));
            return;
        }
        while (from_page < to_page) {
            const qint64 at = from_page % pages;
            const qint64 run = qMin(to_page - from_page, pages - at);
            ::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, off_t(at * page_size),
                off_t(run * page_size));
            from_page += run;
        }
    }

    int fd = -1;
    const QCPGraphData *block = nullptr; // the container's points when the ring was made
    char *base = nullptr; // the first copy, page aligned
    quintptr bytes = 0; // of one copy
    quintptr lead = 0; // bytes from base to the point at index first
    int first = 0;
    int length = 0; // points per copy
    int usable = 0; // most points held at once: two pages fewer than a copy, so that a page
                    // given back never holds a point of the other end of the trace
    qint64 wrapped = 0;
    qint64 released_page = 0; // pages before it are given back
    char *stale_from = nullptr; // page-table entries of the copy the trace no longer reads
    char *stale_to = nullptr;
};

Trace_storage::Trace_storage()
{
    // An automatic squeeze moves or reallocates the whole trace on the thread that draws it.
    setAutoSqueeze(false);
}

Trace_storage::~Trace_storage()
{
    retire(std::move(ring), mData);
}

bool Trace_storage::is_ring() const
{
    return live_ring() != nullptr;
}

Trace_storage::Ring *Trace_storage::live_ring() const
{
    if (!ring || mData.constData() != ring->block || !mData.isDetached()
        || mPreallocSize < ring->first || mData.size() > ring->end())
        return nullptr;
    return ring.get();
}

void Trace_storage::retire(std::unique_ptr<Ring> old, const QVector<QCPGraphData> &block)
{
    // Only a block that is still this container's own, and not shared with a copy someone
    // reads, gets plain memory back; otherwise its owner frees it as it is, mapping and all.
    if (old && block.constData() == old->block && block.isDetached())
        map_anonymous(old->base, 2 * old->bytes);
}

bool Trace_storage::make_ring(int points)
{
    const int per_page = int(page_size / point_size);
    if (page_size % point_size != 0 || points <= 0)
        return false;
    const qint64 length = (qint64(points) + 2 * per_page + per_page - 1) / per_page * per_page;
    const qint64 needed = 2 * length + per_page + 2;
    if (needed > most_block_points)
        return false;
    QVector<QCPGraphData> fresh;
    fresh.reserve(int(qMax<qint64>(needed, least_ring_block_points)));
    auto made = std::make_unique<Ring>();
    made->block = fresh.constData();
    made->length = int(length);
    made->usable = int(length) - 2 * per_page;
    made->bytes = quintptr(length) * point_size;
    const quintptr data = quintptr(fresh.constData());
    const quintptr base = (data + page_size - 1) / page_size * page_size;
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the page boundary inside the block, by design
    made->base = reinterpret_cast<char *>(base);
    made->first = int((base - data + point_size - 1) / point_size);
    made->lead = data + quintptr(made->first) * point_size - base;
    made->fd = ::memfd_create("korvex-trace", MFD_CLOEXEC);
    if (made->fd < 0 || ::ftruncate(made->fd, off_t(made->bytes)) != 0)
        return false;
    for (int copy = 0; copy < 2; ++copy) {
        char *at = made->base + copy * made->bytes;
        if (::mmap(at, made->bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, made->fd, 0)
            == MAP_FAILED) {
            map_anonymous(made->base, 2 * made->bytes);
            return false;
        }
    }
    const int held = size();
    fresh.resize(made->first + held);
    std::copy(constBegin(), constEnd(), fresh.begin() + made->first);
    if (held > 0)
        ++compactions_;
    mData.swap(fresh);
    mPreallocSize = made->first;
    // The old block is in fresh now: its ring, if any, is given up before it is freed.
    std::swap(ring, made);
    retire(std::move(made), fresh);
    released_up_to = 0;
    return true;
}

void Trace_storage::reserve(int points)
{
    if (room() >= points)
        return;
    if (!make_ring(points))
        to_plain(points);
}

void Trace_storage::to_plain(int points)
{
    if (!ring) {
        compact();
        mData.reserve(points);
        released_up_to = 0;
        return;
    }
    QVector<QCPGraphData> plain;
    plain.reserve(qMax(points, size()));
    plain.resize(size());
    std::copy(constBegin(), constEnd(), plain.begin());
    if (!plain.isEmpty())
        ++compactions_;
    mData.swap(plain);
    mPreallocSize = 0;
    released_up_to = 0;
    retire(std::move(ring), plain);
}

int Trace_storage::room() const
{
    if (const Ring *r = live_ring())
        return r->usable;
    return mData.capacity() - mPreallocSize;
}

int Trace_storage::tail_room() const
{
    if (const Ring *r = live_ring())
        return r->usable - size();
    return mData.capacity() - mData.size();
}

bool Trace_storage::ring_room_for(int count)
{
    Ring &r = *ring;
    if (qint64(size()) + count > r.usable)
        return false;
    if (mData.size() + count > r.end()) {
        // Back by one copy: the same points, read through the first copy from now on.
        mPreallocSize -= r.length;
        mData.resize(mData.size() - r.length);
        ++r.wrapped;
        ++wraps_;
        r.stale_from = r.base + r.bytes;
        r.stale_to = r.base + 2 * r.bytes;
    }
    return true;
}

void Trace_storage::unmap_stale_pages()
{
    // Both copies' page-table entries of a page count as resident memory: the copy not read
    // any more forgets them, a little per batch. Its pages stay in the memory file.
    Ring &r = *ring;
    if (r.stale_from >= r.stale_to)
        return;
    const quintptr bytes = qMin(quintptr(r.stale_to - r.stale_from), unmapped_per_append);
    ::madvise(r.stale_from, bytes, MADV_DONTNEED);
    r.stale_from += bytes;
}

QCPGraphData *Trace_storage::grow_end(int count)
{
    if (ring && !live_ring()) {
        // The block was shared with a copy or changed by someone else: the points go on in a
        // ring of their own, as a shared container would have copied them anyway.
        if (!make_ring(qMax(ring->usable, size() + count)))
            to_plain(2 * (size() + count));
    }
    // Beyond the reservation: grows like a plain vector.
    if (ring && !ring_room_for(count)
        && !(make_ring(int(qMin<qint64>(2 * (qint64(size()) + count), INT_MAX / 4)))
            && ring_room_for(count)))
        to_plain(2 * (size() + count));
    if (ring) {
        unmap_stale_pages();
    } else if (mData.size() + count > mData.capacity()) {
        if (size() + count <= mData.capacity())
            compact();
        else
            to_plain(2 * (size() + count));
    }
    const int old_end = mData.size();
    mData.resize(old_end + count);
    return mData.data() + old_end;
}

void Trace_storage::append_in_order(const QCPGraphData *points, int count)
{
    if (count > 0)
        std::copy(points, points + count, grow_end(count));
}

void Trace_storage::append_in_order(const double *keys, const double *values, int count)
{
    if (count <= 0)
        return;
    QCPGraphData *end = grow_end(count);
    for (int i = 0; i < count; ++i) {
        end[i].key = keys[i];
        end[i].value = values[i];
    }
}

void Trace_storage::adopt(QVector<QCPGraphData> points)
{
    retire(std::move(ring), mData);
    mData = std::move(points);
    mPreallocSize = 0;
    mPreallocIteration = 0;
    released_up_to = 0;
}

void Trace_storage::merge(const QCPGraphData *points, int count)
{
    const int old_size = size();
    append_in_order(points, count);
    std::inplace_merge(begin(), begin() + old_size, end(), qcpLessThanSortKey<QCPGraphData>);
}

void Trace_storage::drop_front(int count)
{
    count = qBound(0, count, size());
    mPreallocSize += count;
    if (live_ring())
        release_dropped();
    else if (mData.isDetached()) // a copy someone reads still needs the pages
        release(released_up_to, mPreallocSize);
}

void Trace_storage::release_dropped()
{
    Ring &r = *ring;
    const qint64 dead_pages = r.page_of(mPreallocSize);
    if (dead_pages > r.released_page) {
        r.punch(r.released_page, dead_pages);
        r.released_page = dead_pages;
    }
}

void Trace_storage::clear_points()
{
    if (Ring *r = live_ring()) {
        r->punch(0, qint64(r->bytes / page_size));
        r->wrapped = 0;
        r->released_page = 0;
        r->stale_from = r->stale_to = nullptr;
        mData.resize(r->first);
        mPreallocSize = r->first;
        return;
    }
    retire(std::move(ring), mData);
    const int end = mData.size();
    mData.resize(0);
    mPreallocSize = 0;
    release(0, end);
    released_up_to = 0;
}

void Trace_storage::compact()
{
    if (mPreallocSize == 0 || live_ring())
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
        = (base + quintptr(from) * point_size + page_size - 1) / page_size * page_size;
    const quintptr last = (base + quintptr(to) * point_size) / page_size * page_size;
    if (last <= first)
        return;
    // Page boundaries are arithmetic on the address; the pointer is only handed to the kernel.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    ::madvise(reinterpret_cast<void *>(first), last - first, MADV_DONTNEED);
    // The page the range ends in is still in use by the points after it: released next time.
    if (from <= released_up_to)
        released_up_to = qMax(released_up_to, int((last - base) / point_size));
}
