// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/sample_line.h"

#include "link/dcct_data.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

bool is_decimal_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Cuts the next field off [pos, end) at a single blank; pos moves past the blank.
void next_field(const char *&pos, const char *end, const char *&field_begin, const char *&field_end)
{
    field_begin = pos;
    const void *blank = std::memchr(pos, ' ', end - pos);
    field_end = blank ? static_cast<const char *>(blank) : end;
    pos = blank ? field_end + 1 : end;
}

bool read_decimal(const char *begin, const char *end, double &value)
{
    // from_chars ignores the locale (strtod does not) but refuses a leading plus sign.
    if (begin != end && *begin == '+')
        ++begin;
    if (begin == end)
        return false;
    const auto result = std::from_chars(begin, end, value);
    if (result.ptr != end)
        return false;
    // A number too large for a double, "nan" and "inf" are numbers that say nothing: they
    // read as 0, as text that is no number does.
    if (result.ec == std::errc::result_out_of_range || !std::isfinite(value)) {
        value = 0.0;
        return true;
    }
    return result.ec == std::errc();
}

bool all_of(const char *begin, const char *end, bool (*predicate)(char))
{
    if (begin == end)
        return false;
    for (const char *p = begin; p != end; ++p) {
        if (!predicate(*p))
            return false;
    }
    return true;
}

bool ends_field(const char *at, const char *end)
{
    return at == end || *at == ' ';
}

// Past the blank that ends a field, or the end of the line.
const char *after_field(const char *at, const char *end)
{
    return at == end ? end : at + 1;
}

// Reads the decimal field at pos and moves pos past it; a field that is no number is skipped
// all the same and gives false.
bool read_field(const char *&pos, const char *end, double &value)
{
    const char *number = pos != end && *pos == '+' ? pos + 1 : pos;
    const auto result = std::from_chars(number, end, value);
    if (result.ec == std::errc() && result.ptr != number && ends_field(result.ptr, end)
        && std::isfinite(value)) {
        pos = after_field(result.ptr, end);
        return true;
    }
    const char *field_begin = nullptr;
    const char *field_end = nullptr;
    next_field(pos, end, field_begin, field_end);
    return read_decimal(field_begin, field_end, value);
}

} // namespace

void trim_line(const char *&begin, const char *&end)
{
    while (begin != end && *begin == '\n')
        ++begin;
    while (end != begin && end[-1] == ' ')
        --end;
    while (end != begin && end[-1] == '\n')
        --end;
    while (end != begin && end[-1] == '\r')
        --end;
}

bool parse_sample_line(const char *begin, const char *end, quint32 layout, Sample_line &line)
{
    trim_line(begin, end);
    const char *pos = begin;
    const char *field_begin = nullptr;
    const char *field_end = nullptr;

    // The counter is digits only; read as an integer, which is exact and cheaper than a double.
    // Each number is read up to where it stops; it is the whole field when a blank or the end
    // of the line follows it, which spares looking for the blank first.
    quint64 counter = 0;
    const auto counter_result = std::from_chars(pos, end, counter);
    if (counter_result.ec == std::errc() && ends_field(counter_result.ptr, end)) {
        line.counter = double(counter);
        pos = after_field(counter_result.ptr, end);
    } else {
        next_field(pos, end, field_begin, field_end);
        if (!all_of(field_begin, field_end, is_decimal_digit)
            || !read_decimal(field_begin, field_end, line.counter))
            return false;
    }

    quint32 status = 0;
    const auto status_result = std::from_chars(pos, end, status, 16);
    if (status_result.ptr == pos || !ends_field(status_result.ptr, end))
        return false;
    // An overlong status reads as 0, as a hexadecimal word that does not fit does elsewhere.
    line.status = status_result.ec == std::errc() ? status : 0;
    pos = after_field(status_result.ptr, end);

    if (!read_field(pos, end, line.current))
        return false;

    line.head = line.ext = line.adc = 0.0;
    if (layout > 7)
        return true;
    for (const quint32 channel : {Channel::head, Channel::ext, Channel::adc}) {
        if (!(layout & channel))
            continue;
        double value = 0.0;
        if (!read_field(pos, end, value))
            value = 0.0;
        if (channel == Channel::head)
            line.head = value;
        else if (channel == Channel::ext)
            line.ext = value;
        else
            line.adc = value;
    }
    return true;
}
