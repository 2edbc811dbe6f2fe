// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// A failed property ends the run: libFuzzer keeps the input, the corpus replay fails.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);     \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

// A fuzz input read as: two option bytes, a count n (0..7) of chunk-length bytes, the n
// lengths, then the body that the harness feeds to the code under test. The body is cut into
// chunks of the given lengths, used in turn, as successive reads of a transport would deliver
// it. A length byte below 200 gives 1 to 200 bytes; from 200 up, multiples of 4 KiB, so a few
// bytes of input reach the sizes where buffers are capped.
class Fuzz_input
{
public:
    Fuzz_input(const uint8_t *data, size_t size)
    {
        const auto byte = [&](size_t i) {
            return i < size ? data[i] : uint8_t(0);
        };
        options[0] = byte(0);
        options[1] = byte(1);
        const size_t count = byte(2) % 8;
        for (size_t i = 0; i < count; ++i) {
            const uint8_t length = byte(3 + i);
            lengths.append(length < 200 ? length + 1 : (length - 199) * 4096);
        }
        const size_t start = std::min(size, 3 + count);
        body = QByteArray(reinterpret_cast<const char *>(data) + start, int(size - start));
    }

    uint8_t option(int i) const { return options[i]; }

    // The body repeated: big inputs from a small one.
    QByteArray repeated_body(int times) const
    {
        QByteArray all;
        all.reserve(body.size() * times);
        for (int i = 0; i < times; ++i)
            all.append(body);
        return all;
    }

    QList<QByteArray> chunks_of(const QByteArray &text) const
    {
        QList<QByteArray> chunks;
        if (lengths.isEmpty()) {
            if (!text.isEmpty())
                chunks.append(text);
            return chunks;
        }
        for (int at = 0, i = 0; at < text.size(); ++i) {
            const int length = lengths[i % lengths.size()];
            chunks.append(text.mid(at, length));
            at += length;
        }
        return chunks;
    }

    QByteArray body;

private:
    uint8_t options[2] = {0, 0};
    QList<int> lengths;
};

inline QByteArray without_nul_bytes(const QByteArray &bytes)
{
    QByteArray kept = bytes;
    kept.replace('\0', QByteArray());
    return kept;
}
