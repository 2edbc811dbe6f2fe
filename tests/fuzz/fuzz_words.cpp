// SPDX-License-Identifier: GPL-3.0-or-later
// The status word, the error word and the sample status byte as the unit sends them, in
// reads cut anywhere: decoded to the record's flags exactly as the bit tables say, the same for
// every cut, and flags outside a table left alone. Likewise the numbers the unit sends that the
// program computes with (a file size, the sampling frequency): usable or refused, never a value
// that overflows where it is used.
#include "link/dcct_data.h"
#include "link/reply_assembler.h"
#include "link/sd_transfers.h"
#include "tests/fuzz/fuzz_input.h"

#include <QStringList>

#include <cmath>

namespace {

bool bit(quint32 word, int n)
{
    return (word >> n) & 1u;
}

// Every flag of the record and its channel set, as one text to compare.
QString flags_of(const Dcct_data &d)
{
    const bool flags[] = {d.alarm_active, d.alarm_on, d.alarm_over, d.acquiring, d.print_on,
        d.save_on, d.trigger_in, d.trigger_out, d.password_on, d.sd_mounted, d.dlog_mode, d.cal_on,
        d.error, d.sd_mount_error, d.sd_error, d.sd_full, d.dcct_fault, d.dcct_not_matched,
        d.buffer_overflow, d.korvex_ready};
    QString text;
    for (const bool flag : flags)
        text.append(flag ? QLatin1Char('1') : QLatin1Char('0'));
    return text + QLatin1Char(' ') + QString::number(d.acq_type);
}

// A record whose flags all differ from what a decoder would set from nothing.
Dcct_data all_set()
{
    Dcct_data d;
    for (bool *flag : {&d.alarm_active, &d.alarm_on, &d.alarm_over, &d.acquiring, &d.print_on,
             &d.save_on, &d.trigger_in, &d.trigger_out, &d.password_on, &d.sd_mounted, &d.dlog_mode,
             &d.cal_on, &d.error, &d.sd_mount_error, &d.sd_error, &d.sd_full, &d.dcct_fault,
             &d.dcct_not_matched, &d.buffer_overflow, &d.korvex_ready})
        *flag = true;
    d.acq_type = 9; // no word gives it
    return d;
}

// The bit tables, written out.
void expected_status(Dcct_data &d, quint32 w)
{
    d.acquiring = bit(w, 0);
    d.error = bit(w, 1);
    d.alarm_active = bit(w, 2);
    d.alarm_over = bit(w, 3);
    d.sd_mounted = bit(w, 5);
    d.cal_on = bit(w, 14);
    d.password_on = bit(w, 15);
    d.dlog_mode = bit(w, 16);
    static const quint32 channel_sets[] = {0, 2, 4, 6, 1, 3, 5, 7};
    d.acq_type = channel_sets[(w & 0xE0000u) >> 17];
    d.print_on = bit(w, 20);
    d.save_on = bit(w, 21);
    d.alarm_on = bit(w, 22);
    d.trigger_in = bit(w, 23) && !bit(w, 24);
    d.trigger_out = bit(w, 23) && bit(w, 24);
    d.korvex_ready = bit(w, 25);
}

void expected_error(Dcct_data &d, quint32 w)
{
    d.sd_mount_error = bit(w, 0);
    d.sd_error = bit(w, 1) || bit(w, 2) || bit(w, 3) || bit(w, 4);
    d.sd_full = bit(w, 5);
    d.dcct_fault = bit(w, 8);
    d.buffer_overflow = bit(w, 16);
    d.dcct_not_matched = bit(w, 17);
}

void expected_sample_status(Dcct_data &d, quint32 byte)
{
    d.error = bit(byte, 0);
    d.dcct_fault = bit(byte, 1);
    d.buffer_overflow = bit(byte, 2);
    d.sd_full = bit(byte, 3);
    d.sd_error = bit(byte, 4);
    d.alarm_active = bit(byte, 6);
    if (d.alarm_active)
        d.alarm_over = bit(byte, 7);
}

// A plain hexadecimal number of at most eight digits, read by hand; other texts are left to
// the decoder (which must neither crash nor overflow).
bool plain_hex(const QString &text, quint32 &value)
{
    if (text.isEmpty() || text.size() > 8)
        return false;
    value = 0;
    for (const QChar c : text) {
        const int digit = QStringLiteral("0123456789abcdef").indexOf(c.toLower());
        if (digit < 0)
            return false;
        value = value * 16 + quint32(digit);
    }
    return true;
}

// A file size and a frequency read from the reply, as the link uses them.
QString numbers(int reply_class, const QString &reply)
{
    const double size = parse_file_size(reply_class, reply);
    if (size != -1) {
        FUZZ_CHECK(std::isfinite(size) && size >= 0 && std::floor(size) == size);
        FUZZ_CHECK(size <= 9007199254740992.0); // exact in a double, and in a qint64
        FUZZ_CHECK(double(qint64(size)) == size);
    }
    const double hz = usable_frequency(reply);
    FUZZ_CHECK(hz == 0 || (hz >= 1e-3 && hz <= 1e9));
    if (hz > 0) {
        // The time of the largest counter a line can carry stays finite.
        FUZZ_CHECK(std::isfinite(9007199254740992.0 / hz));
    }
    return QString::number(size, 'g', 17) + QLatin1Char(' ') + QString::number(hz, 'g', 17);
}

// The flags a reply leaves in a record, or a null text when the reply is no data reply.
QString decode(const QList<QByteArray> &reads, int word, const Dcct_data &start)
{
    Reply_assembler assembler;
    for (const QByteArray &read : reads)
        assembler.take(read);
    if (!assembler.complete())
        return QString();
    QString reply;
    const int reply_class = classify_reply(assembler.text(), reply);
    if (word == 3)
        return numbers(reply_class, reply);
    if (reply_class != Reply_class::data)
        return QString();
    const quint32 value = parse_hex_word(reply);
    quint32 plain = 0;
    if (plain_hex(reply, plain))
        FUZZ_CHECK(value == plain);

    Dcct_data d = start;
    Dcct_data model = start;
    if (word == 0) {
        apply_status_word(d, value);
        expected_status(model, value);
        FUZZ_CHECK(acq_type_from_status(value) == model.acq_type);
    } else if (word == 1) {
        apply_error_word(d, value);
        expected_error(model, value);
    } else {
        apply_sample_status(d, value & 0xFFu);
        expected_sample_status(model, value & 0xFFu);
    }
    FUZZ_CHECK(flags_of(d) == flags_of(model));
    FUZZ_CHECK(d.acq_type <= 7 || d.acq_type == start.acq_type);
    return flags_of(d);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const Fuzz_input input(data, size);
    const int word = input.option(0) % 4;
    const Dcct_data start = (input.option(1) & 1) ? all_set() : Dcct_data();
    const QByteArray reply = without_nul_bytes(input.body);
    const QString cut = decode(input.chunks_of(reply), word, start);
    const QString whole = decode({reply}, word, start);
    FUZZ_CHECK(cut == whole);
    return 0;
}
