// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QVector>

struct Dcct_data;

// The five vectors of one of the record's two sample buffers.
struct Sample_buffer
{
    QVector<double> *time;
    QVector<double> *current;
    QVector<double> *head_temp;
    QVector<double> *ext_temp;
    QVector<double> *adc_temp;

    int size() const { return time->size(); }
    // Empties the five vectors by letting go of their data: a vector still shared with a
    // published copy is not duplicated first, as clearing it in place would.
    void release();
};

// The buffer new samples go to: B when fill_b is set, A otherwise.
Sample_buffer filling_buffer(Dcct_data &data);
void clear_sample_buffers(Dcct_data &data);
