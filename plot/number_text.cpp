// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/number_text.h"

#include <QFileDevice>
#include <QLocale>
#include <QString>

#include <charconv>
#include <cmath>
#include <cstring>

namespace Number_text {

namespace {

// Infinity and NaN as Qt writes them.
char *special(double value, char *out)
{
    const char *text = std::isnan(value) ? "nan" : value < 0 ? "-inf" : "inf";
    while (*text)
        *out++ = *text++;
    return out;
}

char *qt_text(const QString &text, char *out)
{
    const QByteArray bytes = text.toLatin1();
    std::memcpy(out, bytes.constData(), size_t(bytes.size()));
    return out + bytes.size();
}

// The shortest digits of a finite, non-zero magnitude and its decimal exponent (as in
// d.ddde+X).
int shortest_digits(double magnitude, char *digits, int *exponent)
{
    char text[most_chars];
    const char *end
        = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific).ptr;
    int count = 0;
    const char *p = text;
    for (; p < end && *p != 'e'; ++p) {
        if (*p != '.')
            digits[count++] = *p;
    }
    int x = 0;
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, x);
    *exponent = x;
    return count;
}

bool might_be_tie(double value)
{
    if (!(std::fabs(value) < 1e5))
        return true;
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    if ((bits >> 52 & 0x7ff) == 0)
        return true; // subnormal
    const quint64 significand = (bits & ((quint64(1) << 52) - 1)) | (quint64(1) << 52);
    return 53 - __builtin_ctzll(significand) <= 21;
}

} // namespace

char *shortest(double value, char *out)
{
    if (!std::isfinite(value))
        return special(value, out);
    if (value == 0.0) {
        *out = '0';
        return out + 1;
    }
    if (value < 0)
        *out++ = '-';
    const double magnitude = std::fabs(value);
    char digits[20];
    int x = 0;
    const int n = shortest_digits(magnitude, digits, &x);
    // Qt writes the decimal form from a tenth of a thousandth up to four zeros past the digits.
    if (x < -4 || x > n + 4)
        return std::to_chars(out, out + most_chars, magnitude, std::chars_format::scientific).ptr;
    if (x < 0) {
        *out++ = '0';
        *out++ = '.';
        for (int i = 0; i < -x - 1; ++i)
            *out++ = '0';
        std::memcpy(out, digits, size_t(n));
        return out + n;
    }
    if (x >= n - 1) {
        std::memcpy(out, digits, size_t(n));
        out += n;
        for (int i = 0; i < x - (n - 1); ++i)
            *out++ = '0';
        return out;
    }
    const int whole = x + 1;
    std::memcpy(out, digits, size_t(whole));
    out += whole;
    *out++ = '.';
    std::memcpy(out, digits + x + 1, size_t(n - x - 1));
    return out + (n - x - 1);
}

char *shortest_fixed(double value, char *out)
{
    if (!std::isfinite(value))
        return special(value, out);
    if (value == 0.0) {
        *out = '0';
        return out + 1;
    }
    if (std::fabs(value) > 1e15 || std::fabs(value) < 1e-6)
        return nullptr;
    return std::to_chars(out, out + most_chars, value, std::chars_format::fixed).ptr;
}

char *six_digits(double value, char *out)
{
    if (!std::isfinite(value))
        return special(value, out);
    if (value == 0.0) {
        *out = '0';
        return out + 1;
    }
    // Qt rounds a tie at the sixth digit away from zero, the C library to even. A tie has
    // seven shortest digits, the last a 5; those few are left to Qt. Below 1e5 a tie is a
    // seven-digit N ending in 5 over 10^(6 - X) with X <= 4, a double only when 5^(6 - X)
    // divides N: its binary digits then end after at most 19, so a measured value with more
    // needs no look at its decimal digits.
    if (!might_be_tie(value))
        return std::to_chars(out, out + most_chars, value, std::chars_format::general, 6).ptr;
    char digits[20];
    int x = 0;
    if (shortest_digits(std::fabs(value), digits, &x) == 7 && digits[6] == '5')
        return qt_text(QString::number(value, 'g', 6), out);
    return std::to_chars(out, out + most_chars, value, std::chars_format::general, 6).ptr;
}

} // namespace Number_text

Block_writer::Block_writer(QIODevice &device) : device(device)
{
    block.resize(block_bytes + 4096);
}

char *Block_writer::room(int bytes)
{
    if (used + bytes > block.size())
        block.resize(used + bytes);
    return block.data() + used;
}

void Block_writer::append(const char *text, int size)
{
    char *at = room(size);
    std::memcpy(at, text, size_t(size));
    used += size;
}

bool Block_writer::pass()
{
    return used < block_bytes ? !failed : flush();
}

bool Block_writer::flush()
{
    if (!failed && used > 0) {
        failed = device.write(block.constData(), used) != used;
        // A file keeps up to a block of its own before it writes; its failure would only show
        // when it is closed, where a saved file no longer reports it.
        if (auto *file = qobject_cast<QFileDevice *>(&device); file && !failed)
            failed = !file->flush();
    }
    used = 0;
    return !failed;
}
