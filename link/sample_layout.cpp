// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/sample_layout.h"

#include "link/sample_batch.h"

#include <QtEndian>

#include <array>
#include <cstring>

namespace {

// Writes into a message sized beforehand: one allocation, no growth check per value.
class Writer
{
public:
    explicit Writer(char *at) : at(at) { }
    void u16(quint16 v) { put(qToLittleEndian(v)); }
    void u32(quint32 v) { put(qToLittleEndian(v)); }
    void u64(quint64 v) { put(qToLittleEndian(v)); }
    void f64(double v)
    {
        quint64 bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        u64(bits);
    }
    void u8(quint8 v) { *at++ = char(v); }
    void bytes(const char *data, int size)
    {
        std::memcpy(at, data, size_t(size));
        at += size;
    }

private:
    template<typename T>
    void put(T v)
    {
        std::memcpy(at, &v, sizeof v);
        at += sizeof v;
    }
    char *at;
};

class Reader
{
public:
    explicit Reader(const char *at) : at(at) { }
    quint16 u16() { return qFromLittleEndian(take<quint16>()); }
    quint32 u32() { return qFromLittleEndian(take<quint32>()); }
    quint64 u64() { return qFromLittleEndian(take<quint64>()); }
    double f64()
    {
        const quint64 bits = u64();
        double v = 0.0;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    quint8 u8() { return quint8(*at++); }
    void skip(int size) { at += size; }

private:
    template<typename T>
    T take()
    {
        T v;
        std::memcpy(&v, at, sizeof v);
        at += sizeof v;
        return v;
    }
    const char *at;
};

// The value arrays a batch carries: a channel whose column does not hold one value per sample
// is left out rather than sent misaligned.
quint32 arrays_of(const Sample_batch &batch)
{
    using namespace Sample_layout;
    const int n = batch.size();
    quint32 arrays = 0;
    if (batch.current.size() == n)
        arrays |= Array::current;
    if (n > 0 && batch.head_temp.size() == n)
        arrays |= Array::head_temp;
    if (n > 0 && batch.ext_temp.size() == n)
        arrays |= Array::ext_temp;
    if (n > 0 && batch.adc_temp.size() == n)
        arrays |= Array::adc_temp;
    if (batch.status.size() == n)
        arrays |= Array::status;
    return arrays;
}

int double_arrays(quint32 arrays)
{
    using namespace Sample_layout;
    int count = 0;
    for (quint32 bit : {Array::current, Array::head_temp, Array::ext_temp, Array::adc_temp})
        count += (arrays & bit) ? 1 : 0;
    return count;
}

qint64 bytes_per_sample(quint32 arrays)
{
    return 8 + 8 * double_arrays(arrays) + ((arrays & Sample_layout::Array::status) ? 1 : 0);
}

void write_doubles(Writer &w, const QVector<double> &values)
{
    for (double v : values)
        w.f64(v);
}

void read_doubles(Reader &r, QVector<double> &values, int n)
{
    values.resize(n);
    for (int i = 0; i < n; ++i)
        values[i] = r.f64();
}

} // namespace

QByteArray encode_batch(const Sample_batch &batch, quint64 sequence)
{
    using namespace Sample_layout;
    const quint32 arrays = arrays_of(batch);
    const int n = batch.size();
    std::array<char, header_size> header {};
    Writer h(header.data());
    h.bytes(magic, 4);
    h.u16(version);
    h.u16(header_size);
    h.u32(arrays);
    h.u32(batch.acq_type);
    h.f64(batch.time_base);
    h.f64(batch.frequency);
    h.u64(n > 0 ? batch.counter.first() : 0);
    h.u32(quint32(n));
    h.u32(batch.acquisition_ended ? Flag::acquisition_ended : 0);
    h.u64(sequence);
    h.u64(batch.acquisition);
    QByteArray message(int(header_size + n * bytes_per_sample(arrays)), Qt::Uninitialized);
    std::memcpy(message.data(), header.data(), header.size());
    Writer w(message.data() + header_size);
    for (quint64 c : batch.counter)
        w.u64(c);
    if (arrays & Array::current)
        write_doubles(w, batch.current);
    if (arrays & Array::head_temp)
        write_doubles(w, batch.head_temp);
    if (arrays & Array::ext_temp)
        write_doubles(w, batch.ext_temp);
    if (arrays & Array::adc_temp)
        write_doubles(w, batch.adc_temp);
    if (arrays & Array::status)
        for (quint8 s : batch.status)
            w.u8(s);
    return message;
}

bool decode_batch(const QByteArray &message, Published_batch &batch, QString &why)
{
    using namespace Sample_layout;
    if (message.size() < header_size) {
        why = QStringLiteral("shorter than the header");
        return false;
    }
    if (std::memcmp(message.constData(), magic, 4) != 0) {
        why = QStringLiteral("not a batch of samples");
        return false;
    }
    Reader r(message.constData() + 4);
    const quint16 layout = r.u16();
    const quint16 size_of_header = r.u16();
    if (layout != version) {
        why = QStringLiteral("layout version %1 is not known").arg(layout);
        return false;
    }
    if (size_of_header < header_size || size_of_header > message.size()) {
        why = QStringLiteral("header size %1 does not fit").arg(size_of_header);
        return false;
    }
    batch.arrays = r.u32();
    batch.acq_type = r.u32();
    batch.acquisition_start = r.f64();
    batch.frequency = r.f64();
    const quint64 first_counter = r.u64();
    const quint32 count = r.u32();
    batch.flags = r.u32();
    batch.sequence = r.u64();
    batch.acquisition = r.u64();
    if (batch.arrays & ~Array::known) {
        why = QStringLiteral("unknown arrays 0x%1").arg(batch.arrays, 0, 16);
        return false;
    }
    if (count > max_count) {
        why = QStringLiteral("%1 samples are more than a batch holds").arg(count);
        return false;
    }
    if (message.size() - size_of_header != qint64(count) * bytes_per_sample(batch.arrays)) {
        why = QStringLiteral("%1 bytes do not hold %2 samples").arg(message.size()).arg(count);
        return false;
    }
    r.skip(size_of_header - header_size);
    const int n = int(count);
    batch.counter.resize(n);
    for (int i = 0; i < n; ++i)
        batch.counter[i] = r.u64();
    if (n > 0 && batch.counter.first() != first_counter) {
        why = QStringLiteral("the first counter differs from the header's");
        return false;
    }
    batch.current.clear();
    batch.head_temp.clear();
    batch.ext_temp.clear();
    batch.adc_temp.clear();
    batch.status.clear();
    if (batch.arrays & Array::current)
        read_doubles(r, batch.current, n);
    if (batch.arrays & Array::head_temp)
        read_doubles(r, batch.head_temp, n);
    if (batch.arrays & Array::ext_temp)
        read_doubles(r, batch.ext_temp, n);
    if (batch.arrays & Array::adc_temp)
        read_doubles(r, batch.adc_temp, n);
    if (batch.arrays & Array::status) {
        batch.status.resize(n);
        for (int i = 0; i < n; ++i)
            batch.status[i] = r.u8();
    }
    return true;
}
