// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

class QIODevice;

// Numbers as the export files write them, byte for byte as QString::number does, at the cost of
// std::to_chars. Each writes at most most_chars characters at out and returns their end.
namespace Number_text {

constexpr int most_chars = 32;

// QString::number(value, 'g', QLocale::FloatingPointShortest): the fewest digits that read
// back as the same double; "0" for either zero.
char *shortest(double value, char *out);
// QString::number(value, 'f', QLocale::FloatingPointShortest) where it fits: zero, infinity,
// NaN and magnitudes from 1e-6 to 1e15; null for others, whose text can be a thousand digits.
char *shortest_fixed(double value, char *out);
// QString::number(value, 'g', 6).
char *six_digits(double value, char *out);

} // namespace Number_text

// Collects the bytes of a file and hands them to the device in blocks of about a mebibyte.
class Block_writer
{
public:
    explicit Block_writer(QIODevice &device);

    // Room for at least bytes more; the caller writes them at end() and moves on with advance.
    char *room(int bytes);
    void advance(char *new_end) { used = int(new_end - block.data()); }
    void append(const char *text, int size);
    void append(const QByteArray &text) { append(text.constData(), text.size()); }
    // Writes what was collected once a block is full; false once a write failed.
    bool pass();
    bool flush();

private:
    static constexpr int block_bytes = 1 << 20;
    QIODevice &device;
    QByteArray block;
    int used = 0;
    bool failed = false;
};
