// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

enum class Trigger_mode { off, in, out };

// Optional channels of a sample line, in the bits the program uses for them.
namespace Sample_channel {
constexpr unsigned adc = 1;
constexpr unsigned ext = 2;
constexpr unsigned head = 4;
} // namespace Sample_channel

// What a unit keeps across acquisitions and what EINIT puts back.
struct Unit_settings
{
    QByteArray name;
    QByteArray unit_serial;
    QByteArray unit_description;
    QByteArray head_serial;
    QByteArray head_description;
    int head_model_code = 5;
    QByteArray head_model_serial;

    bool dlog_mode = true;
    double dlog_frequency_hz = 10.0;
    int ts_us = 100; // oscilloscope sample time, microseconds
    unsigned channels = Sample_channel::head | Sample_channel::ext;
    bool save_on = false;

    bool alarm_on = false;
    double alarm_upper = 200.0;
    double alarm_lower = -200.0;
    Trigger_mode trigger = Trigger_mode::off;

    bool cal_on = true;
    double gain_pos = 1.0;
    double gain_neg = 1.0;
    double offset = 0.0;
    int pturns = 1;

    QByteArray ip_new;
    QByteArray mask_new;
    QByteArray gate_new;
    QByteArray mac_new;

    // How the head itself deviates from the ideal; calibration undoes it.
    static constexpr double head_response_pos = 0.998730;
    static constexpr double head_response_neg = 0.999158;
    static constexpr double head_zero_error = 0.00137;

    // Values of a freshly initialised memory of unit number index (0-based):
    // every unit of one simulator has its own name, serial numbers and MAC
    // address; gains 1 and no offset, as EINIT leaves them.
    static Unit_settings factory(int index);
    // As shipped: the factory values plus the calibration made for this head.
    static Unit_settings as_delivered(int index);

    // What the unit reports for a primary current, after the head's error,
    // the primary turns and (when enabled) the calibration.
    double reading_of(double primary_current) const;

    // The rate samples are produced at in the current mode.
    double sample_rate_hz() const;
};

// Network settings a unit was started with; they change only at its next start.
struct Network_in_use
{
    QByteArray ip;
    QByteArray mask;
    QByteArray gate;
    QByteArray mac;

    static Network_in_use factory(int index, const QByteArray &ip);
};
