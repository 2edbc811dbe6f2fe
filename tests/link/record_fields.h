// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/dcct_data.h"

#include <QMap>
#include <QString>

#include <functional>

// Every field a row can write, as text, so one table can check them all.
inline const QMap<QString, std::function<QString(const Dcct_data &)>> &record_fields()
{
    // A function-local static is built once, on the first call, and C++ guards that step against
    // threads racing into it. The lambdas capture nothing, so each one reads only the record it is
    // given. QMap holds one value per key and iterates in key order, not in the order written
    // here: "acq_type" comes out before "adc_temp_text". Looking up an unknown key with value()
    // yields an empty std::function, and calling that throws std::bad_function_call.
    static const QMap<QString, std::function<QString(const Dcct_data &)>> map = {
        {"adc_temp_text",
            [](const Dcct_data &d) {
                // Text fields pass through as stored, neither trimmed nor reformatted. In a
                // comparison Qt treats a null QString and an empty one as equal, so these entries
                // cannot show which of the two a field holds.
                return d.adc_temp_text;
            }},
        {"current",
            [](const Dcct_data &d) {
                // For a floating-point value number() keeps six significant digits: 10.1234567
                // becomes "10.1235". Expected text has to be rounded the same way, and a
                // difference beyond the sixth digit does not show.
                return QString::number(d.current);
            }},
        {"korvex_name",
            [](const Dcct_data &d) {
                return d.korvex_name;
            }},
        {"frequency",
            [](const Dcct_data &d) {
                return d.frequency;
            }},
        {"ts",
            [](const Dcct_data &d) {
                return d.ts;
            }},
        {"korvex_sn",
            [](const Dcct_data &d) {
                return d.korvex_sn;
            }},
        {"korvex_des",
            [](const Dcct_data &d) {
                return d.korvex_des;
            }},
        {"dcct_sn",
            [](const Dcct_data &d) {
                return d.dcct_sn;
            }},
        {"dcct_des",
            [](const Dcct_data &d) {
                return d.dcct_des;
            }},
        {"dcct_model",
            [](const Dcct_data &d) {
                return d.dcct_model;
            }},
        {"alarm_ulim",
            [](const Dcct_data &d) {
                return d.alarm_ulim;
            }},
        {"alarm_llim",
            [](const Dcct_data &d) {
                return d.alarm_llim;
            }},
        {"ip",
            [](const Dcct_data &d) {
                return d.ip;
            }},
        {"mask",
            [](const Dcct_data &d) {
                return d.mask;
            }},
        {"gate",
            [](const Dcct_data &d) {
                return d.gate;
            }},
        {"mac",
            [](const Dcct_data &d) {
                return d.mac;
            }},
        {"ip_new",
            [](const Dcct_data &d) {
                // The plain and the "_new" entries read separate fields, so a check can see one
                // change while the other stays as it was.
                return d.ip_new;
            }},
        {"mask_new",
            [](const Dcct_data &d) {
                return d.mask_new;
            }},
        {"gate_new",
            [](const Dcct_data &d) {
                return d.gate_new;
            }},
        {"mac_new",
            [](const Dcct_data &d) {
                return d.mac_new;
            }},
        {"korvex_f_ver",
            [](const Dcct_data &d) {
                return d.korvex_f_ver;
            }},
        {"date",
            [](const Dcct_data &d) {
                // An invalid date would give an empty string; the word "null" makes it visible in
                // a failed comparison. A valid one reads as yyyy-MM-dd.
                return d.date.isValid() ? d.date.toString(Qt::ISODate) : QStringLiteral("null");
            }},
        {"time",
            [](const Dcct_data &d) {
                // Milliseconds keep three digits, so 7 ms past 09:05:03 reads "09:05:03.007". An
                // invalid time gives an empty string, unlike the date above.
                return d.time.toString("HH:mm:ss.zzz");
            }},
        {"gain_pos",
            [](const Dcct_data &d) {
                return d.gain_pos;
            }},
        {"gain_neg",
            [](const Dcct_data &d) {
                return d.gain_neg;
            }},
        {"offset",
            [](const Dcct_data &d) {
                return d.offset;
            }},
        {"pturns",
            [](const Dcct_data &d) {
                return d.pturns;
            }},
        {"sd_status",
            [](const Dcct_data &d) {
                return d.sd_status;
            }},
        {"acq_type",
            [](const Dcct_data &d) {
                return QString::number(d.acq_type);
            }},
        {"dlog_mode",
            [](const Dcct_data &d) {
                return QString::number(d.dlog_mode);
            }},
        {"print_on",
            [](const Dcct_data &d) {
                // A bool given to number() is promoted to int and reads "1" or "0", not "true" or
                // "false"; expected values must be written that way.
                return QString::number(d.print_on);
            }},
        {"save_on",
            [](const Dcct_data &d) {
                return QString::number(d.save_on);
            }},
        {"cal_on",
            [](const Dcct_data &d) {
                return QString::number(d.cal_on);
            }},
        {"alarm_on",
            [](const Dcct_data &d) {
                return QString::number(d.alarm_on);
            }},
        {"sd_mounted",
            [](const Dcct_data &d) {
                return QString::number(d.sd_mounted);
            }},
        {"dcct_not_matched",
            [](const Dcct_data &d) {
                return QString::number(d.dcct_not_matched);
            }},
        {"trigger",
            [](const Dcct_data &d) {
                // Two fields share this key, so a change in either changes the text, as from "in=0
                // out=0" to "in=1 out=0". Each arg() fills the lowest marker still left, so the
                // order of the calls decides which field lands where.
                return QString("in=%1 out=%2").arg(d.trigger_in).arg(d.trigger_out);
            }},
        {"password_on",
            [](const Dcct_data &d) {
                return QString::number(d.password_on);
            }},
        {"status",
            [](const Dcct_data &d) {
                // print_on also has an entry of its own, so a change to it shows under both keys.
                return QString("acq=%1 err=%2 print=%3 ready=%4")
                    .arg(d.acquiring)
                    .arg(d.error)
                    .arg(d.print_on)
                    .arg(d.korvex_ready);
            }},
        {"errors",
            [](const Dcct_data &d) {
                // These four are separate from the error field that "status" shows as err. With
                // only sd_full set the text is "sd=0 full=1 fault=0 overflow=0".
                return QString("sd=%1 full=%2 fault=%3 overflow=%4")
                    .arg(d.sd_error)
                    .arg(d.sd_full)
                    .arg(d.dcct_fault)
                    .arg(d.buffer_overflow);
            }},
    };
    return map;
}
