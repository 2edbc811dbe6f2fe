// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/dcct_data.h"

#include <cmath>

namespace {
constexpr bool bit(quint32 word, int n)
{
    return (word >> n) & 1u;
}
} // namespace

void register_dcct_data_metatype()
{
    qRegisterMetaType<Dcct_data>("Dcct_data");
}

quint32 parse_hex_word(const QString &text)
{
    bool ok = false;
    const quint32 value = text.toUInt(&ok, 16);
    return ok ? value : 0;
}

quint32 acq_type_from_status(quint32 status_word)
{
    quint32 type = 0;
    if (bit(status_word, 19))
        type |= Channel::adc;
    if (bit(status_word, 17))
        type |= Channel::ext;
    if (bit(status_word, 18))
        type |= Channel::head;
    return type;
}

void apply_status_word(Dcct_data &data, quint32 status_word)
{
    data.acquiring = bit(status_word, 0);
    data.error = bit(status_word, 1);
    data.alarm_active = bit(status_word, 2);
    data.alarm_over = bit(status_word, 3);
    data.sd_mounted = bit(status_word, 5);
    data.cal_on = bit(status_word, 14);
    data.password_on = bit(status_word, 15);
    data.dlog_mode = bit(status_word, 16);
    data.acq_type = acq_type_from_status(status_word);
    data.print_on = bit(status_word, 20);
    data.save_on = bit(status_word, 21);
    data.alarm_on = bit(status_word, 22);
    // Bit 23 says the trigger is in use, bit 24 which direction.
    data.trigger_in = bit(status_word, 23) && !bit(status_word, 24);
    data.trigger_out = bit(status_word, 23) && bit(status_word, 24);
    data.korvex_ready = bit(status_word, 25);
}

void apply_error_word(Dcct_data &data, quint32 error_word)
{
    data.sd_mount_error = bit(error_word, 0);
    data.sd_error = (error_word & 0x1Eu) != 0;
    data.sd_full = bit(error_word, 5);
    data.dcct_fault = bit(error_word, 8);
    data.buffer_overflow = bit(error_word, 16);
    data.dcct_not_matched = bit(error_word, 17);
}

void apply_sample_status(Dcct_data &data, quint32 status_byte)
{
    data.error = bit(status_byte, 0);
    data.dcct_fault = bit(status_byte, 1);
    data.buffer_overflow = bit(status_byte, 2);
    data.sd_full = bit(status_byte, 3);
    data.sd_error = bit(status_byte, 4);
    data.alarm_active = bit(status_byte, 6);
    if (data.alarm_active)
        data.alarm_over = bit(status_byte, 7);
}

double usable_frequency(const QString &frequency)
{
    bool ok = false;
    const double hz = frequency.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(hz) || hz < 1e-3 || hz > 1e9)
        return 0.0;
    return hz;
}
