// SPDX-License-Identifier: GPL-3.0-or-later
// A samples message from the broker, from anyone: decoded only when it is exactly what the
// layout describes, and then written back byte for byte. And any batch the node publishes
// decodes to the same values, bit for bit.
#include "link/sample_batch.h"
#include "link/sample_layout.h"
#include "tests/fuzz/fuzz_input.h"

#include <QtEndian>

#include <cstring>

namespace {

Sample_batch batch_of(const Published_batch &published)
{
    Sample_batch batch;
    batch.acq_type = published.acq_type;
    batch.time_base = published.acquisition_start;
    batch.frequency = published.frequency;
    batch.acquisition_ended = published.flags & Sample_layout::Flag::acquisition_ended;
    batch.acquisition = published.acquisition;
    batch.counter = published.counter;
    batch.current = published.current;
    batch.head_temp = published.head_temp;
    batch.ext_temp = published.ext_temp;
    batch.adc_temp = published.adc_temp;
    batch.status = published.status;
    return batch;
}

bool same_bits(const QVector<double> &a, const QVector<double> &b)
{
    return a.size() == b.size()
        && (a.isEmpty() || std::memcmp(a.constData(), b.constData(), size_t(a.size()) * 8) == 0);
}

// A batch made of the body's bytes: counters, then values, then status bytes.
Sample_batch batch_from_bytes(const QByteArray &body, quint8 channels)
{
    Sample_batch batch;
    const int n = body.size() / 8;
    for (int i = 0; i < n; ++i) {
        quint64 bits = 0;
        std::memcpy(&bits, body.constData() + 8 * i, 8);
        double value = 0.0;
        std::memcpy(&value, &bits, 8);
        batch.counter.append(bits);
        batch.current.append(value);
        if (channels & 1)
            batch.head_temp.append(-value);
        if (channels & 2)
            batch.ext_temp.append(value * 2);
        if (channels & 4)
            batch.adc_temp.append(value);
        if (channels & 8)
            batch.status.append(quint8(bits));
    }
    batch.frequency = n;
    batch.time_base = n > 0 ? batch.current.first() : 0.0;
    return batch;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const Fuzz_input input(data, size);
    Published_batch decoded;
    QString why;
    if (decode_batch(input.body, decoded, why)) {
        FUZZ_CHECK(why.isEmpty());
        FUZZ_CHECK(quint32(decoded.counter.size()) <= Sample_layout::max_count);
        quint16 header_size = 0;
        std::memcpy(&header_size, input.body.constData() + 6, 2);
        // Only a header of today's size is written back whole; the flags beyond the one known
        // are not kept.
        if (qFromLittleEndian(header_size) == Sample_layout::header_size
            && (decoded.flags & ~Sample_layout::Flag::acquisition_ended) == 0) {
            QByteArray written = encode_batch(batch_of(decoded), decoded.sequence);
            QByteArray expected = input.body;
            FUZZ_CHECK(written.size() == expected.size());
            // The array word of an empty batch says what a batch without samples carries.
            if (decoded.counter.isEmpty())
                std::memset(written.data() + 8, 0, 4), std::memset(expected.data() + 8, 0, 4);
            FUZZ_CHECK(written == expected);
        }
    }

    const Sample_batch batch = batch_from_bytes(input.body, input.option(1));
    const QByteArray message = encode_batch(batch, input.option(0));
    Published_batch back;
    FUZZ_CHECK(decode_batch(message, back, why));
    FUZZ_CHECK(back.counter == batch.counter);
    FUZZ_CHECK(same_bits(back.current, batch.current));
    FUZZ_CHECK(same_bits(back.head_temp, batch.head_temp));
    FUZZ_CHECK(same_bits(back.ext_temp, batch.ext_temp));
    FUZZ_CHECK(same_bits(back.adc_temp, batch.adc_temp));
    FUZZ_CHECK(back.status == batch.status);
    FUZZ_CHECK(back.sequence == input.option(0));
    return 0;
}
