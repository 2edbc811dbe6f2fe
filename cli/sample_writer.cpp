// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/sample_writer.h"

#include "link/dcct_data.h"
#include "link/sample_batch.h"

#include <QIODevice>

#include <charconv>

// Formats batches of samples as tab-separated lines on a device that the caller provides and keeps
// alive. The channel mask is fixed here and steers both the header and the rows, which keeps the
// columns aligned; a mask above 7 is replaced by 0, leaving time and current only. Call
// write_header() once before the first batch, since nothing here enforces that order.
Sample_writer::Sample_writer(QIODevice *out, quint32 channels)
    : out(out), channels(channels > 7 ? 0 : channels)
{ }

// The channel order must match write_batch(). A short write counts as failure, just like an error.
bool Sample_writer::write_header()
{
    QByteArray header = "time_s\tcurrent_A";
    if (channels & Channel::head)
        header += "\thead_temp";
    if (channels & Channel::ext)
        header += "\text_temp";
    if (channels & Channel::adc)
        header += "\tadc_temp";
    header += '\n';
    return out->write(header) == header.size();
}

void Sample_writer::append_number(double value)
{
    // Shortest text that reads back as the same double, independent of the locale.
    char digits[32];
    // The shortest form of a double takes at most 24 characters, so 32 always suffice and the
    // error code needs no check.
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    text.append(digits, int(result.ptr - digits));
}

// The flag is never reset, so a later successful batch does not hide an earlier failure.
void Sample_writer::take_batch(const Sample_batch &batch)
{
    if (!write_batch(batch))
        write_failed = true;
}

bool Sample_writer::write_batch(const Sample_batch &batch)
{
    const QVector<double> &time = batch.seconds;
    const QVector<double> &current = batch.current;
    const QVector<double> &head = batch.head_temp;
    const QVector<double> &ext = batch.ext_temp;
    const QVector<double> &adc = batch.adc_temp;
    text.clear();
    for (int i = 0; i < time.size(); ++i) {
        append_number(time[i]);
        text += '\t';
        // value(i) gives 0 where a channel has fewer entries than time, so each row keeps its full
        // number of columns.
        append_number(current.value(i));
        if (channels & Channel::head) {
            text += '\t';
            append_number(head.value(i));
        }
        if (channels & Channel::ext) {
            text += '\t';
            append_number(ext.value(i));
        }
        if (channels & Channel::adc) {
            text += '\t';
            append_number(adc.value(i));
        }
        text += '\n';
    }
    written += time.size();
    return out->write(text) == text.size();
}
