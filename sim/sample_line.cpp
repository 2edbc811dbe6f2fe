// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/sample_line.h"

#include "sim/unit_settings.h"

#include <charconv>

namespace {
// Formats one sample as text in a stack buffer and appends it to the caller's output, which is not
// cleared, so several lines can gather there. Numbers go through std::to_chars, which ignores the
// locale and so always writes a decimal point.
char *put_number(char *at, char *end, double value)
{
    *at++ = ' ';
    // Six significant digits: 1234567 becomes "1.23457e+06".
    return std::to_chars(at, end, value, std::chars_format::general, 6).ptr;
}
} // namespace

void append_sample_line(QByteArray &out, qint64 counter, unsigned status_byte, double current,
    const Waveform::Reading &reading, unsigned channels, const QByteArray &line_end)
{
    static const char hex[] = "0123456789ABCDEF";
    // The longest line needs about 80 characters: 20 for the counter, 3 for the status and up to
    // 14 for each of four numbers.
    char line[160];
    char *const end = line + sizeof line;
    char *at = std::to_chars(line, end, counter).ptr;
    *at++ = ' ';
    *at++ = hex[(status_byte >> 4) & 0xF];
    *at++ = hex[status_byte & 0xF];
    at = put_number(at, end, current);
    if (channels & Sample_channel::head)
        at = put_number(at, end, reading.head_temp);
    if (channels & Sample_channel::ext)
        at = put_number(at, end, reading.ext_temp);
    if (channels & Sample_channel::adc)
        at = put_number(at, end, reading.adc_temp);
    out.append(line, static_cast<int>(at - line));
    out.append(line_end);
}
