// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/value_parsers.h"

#include <QList>

#include <charconv>
#include <cmath>

namespace value_parsers {

namespace {
bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

bool is_hex_digit(char c)
{
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
} // namespace

// Works without the locale, because std::from_chars knows only the point: "1,5" stops at the comma
// and is refused for the text left over.
std::optional<double> decimal(const QByteArray &text)
{
    if (text.isEmpty())
        return std::nullopt;
    const char *first = text.constData();
    const char *last = first + text.size();
    // std::from_chars takes no leading plus, so one is skipped here. In "+-5" the plus stays and
    // makes the parse fail.
    if (*first == '+' && text.size() > 1 && text[1] != '-')
        ++first;
    double value = 0.0;
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    // The finite check is needed because std::from_chars also reads "inf" and "nan"; a value out
    // of range such as 1e999 comes back as an error.
    if (error != std::errc() || end != last || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// A leading plus is refused, and so is a number beyond 64 bits.
std::optional<qint64> integer(const QByteArray &text)
{
    const char *first = text.constData();
    const char *last = first + text.size();
    qint64 value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (text.isEmpty() || error != std::errc() || end != last)
        return std::nullopt;
    return value;
}

bool is_dotted_quad(const QByteArray &text)
{
    const QList<QByteArray> parts = text.split('.');
    if (parts.size() != 4)
        return false;
    for (const QByteArray &part : parts) {
        // split keeps empty parts, so "1..2.3" has four of them and is refused here. Three digits
        // at most also keep toInt from overflowing.
        if (part.isEmpty() || part.size() > 3)
            return false;
        // toInt returns 0 for text it can't read, which would pass the range check below, so the
        // digits are checked first.
        for (char c : part)
            if (!is_digit(c))
                return false;
        if (part.toInt() > 255)
            return false;
    }
    return true;
}

bool is_mac_address(const QByteArray &text)
{
    const QList<QByteArray> parts = text.split(':');
    if (parts.size() != 6)
        return false;
    for (const QByteArray &part : parts)
        if (part.size() != 2 || !is_hex_digit(part[0]) || !is_hex_digit(part[1]))
            return false;
    return true;
}

// An empty text passes.
bool is_printable(const QByteArray &text)
{
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte > 0x7E)
            return false;
    }
    return true;
}

QByteArray general(double value)
{
    // The longest result, such as -1.23457e-308, has 13 characters. std::to_chars writes no
    // terminating zero, so the length comes from the returned pointer.
    char buffer[32];
    const auto result
        = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return QByteArray(buffer, static_cast<int>(result.ptr - buffer));
}

} // namespace value_parsers
