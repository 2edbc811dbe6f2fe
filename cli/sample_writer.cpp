#include "sample_writer.h"

#include "dcct_data.h"

#include <QIODevice>

#include <charconv>

Sample_writer::Sample_writer(QIODevice *out, quint32 channels)
    : out(out), channels(channels > 7 ? 0 : channels)
{ }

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
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    text.append(digits, int(result.ptr - digits));
}

bool Sample_writer::write_published(const Dcct_data &published)
{
    // The buffer just completed is the one not being filled.
    const bool buffer_a = published.fill_b;
    const QVector<double> &time = buffer_a ? published.time_a : published.time_b;
    const QVector<double> &current = buffer_a ? published.current_a : published.current_b;
    const QVector<double> &head = buffer_a ? published.head_temp_a : published.head_temp_b;
    const QVector<double> &ext = buffer_a ? published.ext_temp_a : published.ext_temp_b;
    const QVector<double> &adc = buffer_a ? published.adc_temp_a : published.adc_temp_b;
    text.clear();
    for (int i = 0; i < time.size(); ++i) {
        append_number(time[i]);
        text += '\t';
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
