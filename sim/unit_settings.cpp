// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/unit_settings.h"

#include <QString>

namespace {
// The format is expected to take exactly one int; for example "KORVEX-%02d" with 3 gives
// "KORVEX-03".
QByteArray numbered(const char *format, int value)
{
    return QString::asprintf(format, value).toLatin1();
}

// Spreads the index over the last two groups: the bits above the low byte are added to 0x30 and
// the low byte is the sixth group. Index 300 has 1 above and 0x2C below, so it ends in 31:2C.
QByteArray factory_mac(int index)
{
    return numbered("00:1B:C5:0A:%02X:", 0x30 + (index >> 8))
        + QByteArray::number(index & 0xFF, 16).rightJustified(2, '0').toUpper();
}
} // namespace

Unit_settings Unit_settings::factory(int index)
{
    Unit_settings settings;
    settings.name = numbered("KORVEX-%02d", index + 1);
    settings.unit_serial = numbered("KX24%04d", 117 + index);
    settings.unit_description = "Readout unit, beam line " + QByteArray::number(index + 1);
    settings.head_serial = numbered("S24%03d", 17 + index);
    settings.head_description = "HX-600 DCCT head";
    settings.head_model_serial = settings.head_serial;
    // The remainder keeps the last part within 100 to 249; index 150 comes round to 100 again.
    settings.ip_new = numbered("192.168.1.%d", 100 + (index % 150));
    settings.mask_new = "255.255.255.0";
    settings.gate_new = "192.168.1.1";
    settings.mac_new = factory_mac(index);
    return settings;
}

Unit_settings Unit_settings::as_delivered(int index)
{
    Unit_settings settings = factory(index);
    // The reciprocals cancel the head's response in reading_of. At 100 A and one turn the head
    // gives 99.87437; less the offset that is 99.873, and times 1 / 0.998730 it is 100 again.
    settings.gain_pos = 1.0 / head_response_pos;
    settings.gain_neg = 1.0 / head_response_neg;
    settings.offset = head_zero_error;
    return settings;
}

double Unit_settings::reading_of(double primary_current) const
{
    const double head_output
        = primary_current * pturns * (primary_current >= 0 ? head_response_pos : head_response_neg)
        + head_zero_error;
    if (!cal_on)
        return head_output / pturns;
    // The offset goes first, since the sign that picks the gain is that of the corrected value.
    const double corrected = head_output - offset;
    return corrected * (corrected >= 0 ? gain_pos : gain_neg) / pturns;
}

double Unit_settings::sample_rate_hz() const
{
    // The oscilloscope time is a period in microseconds, so 100 becomes 10000 Hz.
    return dlog_mode ? dlog_frequency_hz : 1e6 / ts_us;
}

Network_in_use Network_in_use::factory(int index, const QByteArray &ip)
{
    Network_in_use network;
    network.ip = ip;
    network.mask = "255.255.255.0";
    network.gate = "192.168.1.1";
    network.mac = factory_mac(index);
    return network;
}
