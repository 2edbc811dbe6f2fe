// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/sample_buffers.h"

#include "link/dcct_data.h"

// Gives the record's two sets of sample vectors one common view, and empties them by assigning new
// vectors.
void Sample_buffer::release()
{
    for (QVector<double> *vector : {time, current, head_temp, ext_temp, adc_temp})
        *vector = QVector<double>();
}

Sample_buffer filling_buffer(Dcct_data &data)
{
    // The view holds pointers into data: it must not outlive the record, and it does not follow a
    // later change of fill_b.
    if (data.fill_b)
        return {
            &data.time_b, &data.current_b, &data.head_temp_b, &data.ext_temp_b, &data.adc_temp_b};
    return {&data.time_a, &data.current_a, &data.head_temp_a, &data.ext_temp_a, &data.adc_temp_a};
}

void clear_sample_buffers(Dcct_data &data)
{
    // Both sets are emptied whichever is filling; fill_b stays as it is.
    for (QVector<double> *vector :
        {&data.time_a, &data.current_a, &data.head_temp_a, &data.ext_temp_a, &data.adc_temp_a,
            &data.time_b, &data.current_b, &data.head_temp_b, &data.ext_temp_b, &data.adc_temp_b})
        *vector = QVector<double>();
}
