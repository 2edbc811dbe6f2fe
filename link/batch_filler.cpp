// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/batch_filler.h"

#include "link/dcct_data.h"
#include "link/sample_line.h"

#include <algorithm>
#include <limits>
#include <type_traits>

namespace {

// Room is made for this many lines at first and then for twice as many as filed so far in
// the split, so a line at a time costs little and a large read few reallocations.
constexpr int first_room = 16;
// The most lines a new batch is given room for at once.
constexpr int reserve_limit = 1 << 20;

quint64 counter_value(double counter)
{
    // A counter that is no number reads as 0 already; a huge one is kept in range.
    if (!(counter > 0.0))
        return 0;
    return counter >= 1.8e19 ? std::numeric_limits<quint64>::max() : quint64(counter);
}

template<typename T>
T *grown(QVector<T> &column, int size)
{
    column.resize(size);
    return column.data();
}

// True when column holds memory no one else shares. The count is read with acquire order, so
// what the last other holder did with the memory comes before what is written to it next.
template<typename T>
bool only_holder(const QVector<T> &column)
{
    // The vector's first member is the pointer to its shared data.
    static_assert(std::is_standard_layout<QVector<T>>::value, "QVector starts with its data");
    const QArrayData *data = *reinterpret_cast<const QArrayData *const *>(&column);
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return data && data->ref_.loadAcquire() == 1;
#else
    return data->ref.atomic.loadAcquire() == 1;
#endif
}

template<typename T>
void cut(QVector<T> &column, int size)
{
    if (column.size() > size)
        column.resize(size);
}

} // namespace

void Batch_filler::fill_into(Sample_batch *batch)
{
    settle();
    target = batch;
    filed = 0;
}

void Batch_filler::set_layout(quint32 layout)
{
    layout_next = layout;
    if (filed == 0)
        layout_filed = layout;
}

void Batch_filler::file(const Sample_line &line)
{
    if (in_split == room)
        make_room();
    const int i = in_split;
    counter[i] = counter_value(line.counter);
    raw_counter[i] = line.counter;
    current[i] = line.current;
    status[i] = quint8(line.status & 0xFFu);
    if (head)
        head[i] = line.head;
    if (ext)
        ext[i] = line.ext;
    if (adc)
        adc[i] = line.adc;
    last_status = line.status;
    ++in_split;
    ++filed;
}

void Batch_filler::make_room()
{
    Sample_batch &batch = *target;
    if (room == 0) {
        // The first line since settle(): the batch may have been published or changed since.
        if (lines() == 0) {
            filed = 0;
            layout_filed = layout_next;
        }
        split_start = batch.size();
        if (split_start == 0)
            reserve_for_batch();
        head_start = batch.head_temp.size();
        ext_start = batch.ext_temp.size();
        adc_start = batch.adc_temp.size();
    }
    room = std::max(first_room, 2 * room);
    counter = grown(batch.counter, split_start + room) + split_start;
    raw_counter = grown(batch.time, split_start + room) + split_start;
    current = grown(batch.current, split_start + room) + split_start;
    status = grown(batch.status, split_start + room) + split_start;
    head = files_channel(Channel::head) ? grown(batch.head_temp, head_start + room) + head_start
                                        : nullptr;
    ext = files_channel(Channel::ext) ? grown(batch.ext_temp, ext_start + room) + ext_start
                                      : nullptr;
    adc = files_channel(Channel::adc) ? grown(batch.adc_temp, adc_start + room) + adc_start
                                      : nullptr;
}

void Batch_filler::recycle(const Sample_batch &published)
{
    older = std::move(newer);
    newer = published;
}

void Batch_filler::reserve_for_batch()
{
    // A new batch is likely to grow about as large as the last one: room for that many lines
    // and half as many again at once spares copying the columns as they grow, and touching
    // twice the memory.
    if (last_size <= 0)
        return;
    const int lines = std::min(last_size + last_size / 2 + first_room, reserve_limit);
    Sample_batch &batch = *target;
    const auto prepare = [&](auto Sample_batch::*column) {
        auto &to = batch.*column;
        // The memory of a column every receiver has let go of is in use already: taking it
        // spares the new pages a fresh column would be given.
        for (Sample_batch *spare : {&older, &newer}) {
            auto &from = spare->*column;
            if (to.isEmpty() && only_holder(from)) {
                to.swap(from);
                to.clear();
                break;
            }
        }
        to.reserve(lines);
    };
    prepare(&Sample_batch::counter);
    prepare(&Sample_batch::time);
    prepare(&Sample_batch::seconds);
    prepare(&Sample_batch::current);
    prepare(&Sample_batch::status);
    if (files_channel(Channel::head))
        prepare(&Sample_batch::head_temp);
    if (files_channel(Channel::ext))
        prepare(&Sample_batch::ext_temp);
    if (files_channel(Channel::adc))
        prepare(&Sample_batch::adc_temp);
}

void Batch_filler::settle()
{
    if (room == 0)
        return;
    Sample_batch &batch = *target;
    last_size = split_start + in_split;
    cut(batch.counter, split_start + in_split);
    cut(batch.time, split_start + in_split);
    cut(batch.current, split_start + in_split);
    cut(batch.status, split_start + in_split);
    if (head)
        cut(batch.head_temp, head_start + in_split);
    if (ext)
        cut(batch.ext_temp, ext_start + in_split);
    if (adc)
        cut(batch.adc_temp, adc_start + in_split);
    in_split = 0;
    room = 0;
    counter = nullptr;
    raw_counter = current = head = ext = adc = nullptr;
    status = nullptr;
}

void Batch_filler::drop_lines()
{
    settle();
    Sample_batch &batch = *target;
    const int count = lines();
    const auto drop = [count](auto &column) {
        column.resize(std::max(0, int(column.size()) - count));
    };
    drop(batch.counter);
    drop(batch.time);
    drop(batch.current);
    drop(batch.status);
    if (files_channel(Channel::head))
        drop(batch.head_temp);
    if (files_channel(Channel::ext))
        drop(batch.ext_temp);
    if (files_channel(Channel::adc))
        drop(batch.adc_temp);
    filed = 0;
}
