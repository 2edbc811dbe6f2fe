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

// Reads the form the unit writes: an optional minus sign, digits, an optional point with
// digits and an optional exponent. With at most 15 digits and a power of ten within 22, the
// integer the digits make and that power are exact doubles, so the one multiplication or
// division rounds as a full conversion does. Returns where the number stops, or nullptr when
// it is not in that form.
const char *read_plain_decimal(const char *pos, const char *end, double &value)
{
    static constexpr double powers_of_ten[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9,
        1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr int most_digits = 15;
    constexpr int most_power = 22;
    const bool negative = pos != end && *pos == '-';
    const char *p = negative ? pos + 1 : pos;
    quint64 digits = 0;
    int count = 0;
    for (; p != end && is_decimal_digit(*p); ++p, ++count)
        digits = digits * 10 + quint64(*p - '0');
    if (count == 0)
        return nullptr;
    int fraction = 0;
    if (p != end && *p == '.') {
        ++p;
        for (; p != end && is_decimal_digit(*p); ++p, ++fraction)
            digits = digits * 10 + quint64(*p - '0');
        if (fraction == 0)
            return nullptr;
    }
    int power = -fraction;
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool negative_exponent = p != end && *p == '-';
        if (p != end && (*p == '-' || *p == '+'))
            ++p;
        int exponent = 0;
        int exponent_digits = 0;
        for (; p != end && is_decimal_digit(*p) && exponent_digits < 4; ++p, ++exponent_digits)
            exponent = exponent * 10 + (*p - '0');
        if (exponent_digits == 0)
            return nullptr;
        power += negative_exponent ? -exponent : exponent;
    }
    if (count + fraction > most_digits || power > most_power || power < -most_power
        || !ends_field(p, end))
        return nullptr;
    const double magnitude = power >= 0 ? double(digits) * powers_of_ten[power]
                                        : double(digits) / powers_of_ten[-power];
    value = negative ? -magnitude : magnitude;
    return p;
}

// Reads the decimal field at pos and moves pos past it; a field that is no number is skipped
// all the same and gives false.
bool read_field(const char *&pos, const char *end, double &value)
{
    const char *number = pos != end && *pos == '+' ? pos + 1 : pos;
    if (const char *stop = read_plain_decimal(number, end, value)) {
        pos = after_field(stop, end);
        return true;
    }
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
