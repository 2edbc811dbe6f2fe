// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/sample_batch.h"
#include "link/stream_splitter.h"

#include <algorithm>

// Files sample lines straight into the columns of a batch, as the splitter finds them: the
// counter, its status byte, the current and the channels of the layout. Until the owner dates
// them, the time column of the lines filed holds their counters as read (a counter beyond
// 64 bits included), so that nothing else is kept per line.
//
// The columns grow ahead of the lines in steps and are cut back to the lines filed by
// settle(); between two settle() calls nothing else may touch the batch.
class Batch_filler : public Sample_sink
{
public:
    // The batch lives as long as the filler files into it.
    explicit Batch_filler(Sample_batch *batch) : target(batch) { }
    void fill_into(Sample_batch *batch);
    Sample_batch &batch() const { return *target; }

    // The channels the next lines carry (a copy of acq_type); while lines wait to be taken it
    // stays the one they were filed with, so the columns stay in step.
    void set_layout(quint32 layout);
    quint32 filed_layout() const { return layout_filed; }

    void file(const Sample_line &line) override;
    // Cuts the columns back to the lines filed.
    void settle();

    // Lines filed since the last take_lines() or drop_lines(); they are the batch's last.
    int lines() const { return std::min(filed, target->size()); }
    // Status word of the line filed last.
    quint32 last_status = 0;
    // The owner has taken the lines filed: the next ones count anew.
    void take_lines() { filed = 0; }
    // Removes the lines filed since the last take from the batch.
    void drop_lines();
    // A batch just published: once its receivers let go of its columns, the next batch takes
    // their memory instead of new memory.
    void recycle(const Sample_batch &published);

private:
    void make_room();
    void reserve_for_batch();
    // The columns a line is filed into.
    bool files_channel(quint32 channel) const
    {
        return layout_filed <= 7 && (layout_filed & channel);
    }

    Sample_batch *target;
    // The last two batches published, whose columns may be taken over.
    Sample_batch older;
    Sample_batch newer;
    quint32 layout_next = 0;
    quint32 layout_filed = 0;
    int filed = 0;
    // Lines filed since the last settle(), and the room made for them; the pointers are where
    // the first of them went in each column.
    int in_split = 0;
    int room = 0;
    int split_start = 0;
    int head_start = 0;
    int ext_start = 0;
    int adc_start = 0;
    // Lines in the batch when it was last settled.
    int last_size = 0;
    quint64 *counter = nullptr;
    double *raw_counter = nullptr;
    double *current = nullptr;
    double *head = nullptr;
    double *ext = nullptr;
    double *adc = nullptr;
    quint8 *status = nullptr;
};
