// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <memory>
#include <vector>

// A sequence that grows at the back and loses elements at the front, kept in pieces of a fixed
// size: neither ever moves an element, and a piece whose elements are all dropped is freed.
// Indexing costs a shift and a mask.
template<typename T, int piece_shift = 10>
class Chunked_list
{
public:
    static constexpr qint64 piece_size = qint64(1) << piece_shift;

    qint64 size() const { return count; }
    const T &operator[](qint64 index) const
    {
        const qint64 at = index + skipped;
        return pieces[size_t(at >> piece_shift)][at & (piece_size - 1)];
    }
    void push_back(const T &value)
    {
        const qint64 at = skipped + count;
        if (size_t(at >> piece_shift) == pieces.size())
            pieces.emplace_back(new T[size_t(piece_size)]);
        pieces[size_t(at >> piece_shift)][at & (piece_size - 1)] = value;
        ++count;
    }
    // Keeps the first n elements.
    void truncate(qint64 n)
    {
        count = qBound<qint64>(0, n, count);
        const size_t used = size_t((skipped + count + piece_size - 1) >> piece_shift);
        if (pieces.size() > used)
            pieces.resize(used);
        if (count == 0)
            clear();
    }
    void drop_front(qint64 n)
    {
        n = qBound<qint64>(0, n, count);
        skipped += n;
        count -= n;
        const qint64 whole = skipped >> piece_shift;
        if (whole > 0) {
            pieces.erase(pieces.begin(), pieces.begin() + whole);
            skipped -= whole << piece_shift;
        }
    }
    void clear()
    {
        pieces.clear();
        skipped = 0;
        count = 0;
    }

private:
    std::vector<std::unique_ptr<T[]>> pieces;
    qint64 skipped = 0; // elements of the first piece already dropped
    qint64 count = 0;
};
