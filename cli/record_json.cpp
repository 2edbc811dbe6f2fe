// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/record_json.h"

#include "link/dcct_data.h"

#include <QJsonArray>

namespace {

// Copies one record, field by field, into a flat JSON object. Scalars are assigned directly, while
// lists pass through to_array, which keeps their order and turns an empty list into an empty
// array, so its key is still present. Nothing is shared or changed, and the result is independent
// of the record.
template<typename List>
QJsonArray to_array(const List &values)
{
    QJsonArray array;
    for (const auto &value : values)
        array.append(value);
    return array;
}

} // namespace

QJsonObject record_to_json(const Dcct_data &d)
{
    QJsonObject o;
    o["adc_temp_text"] = d.adc_temp_text;
    o["current"] = d.current;
    o["head_temp"] = d.head_temp;
    o["ext_temp"] = d.ext_temp;
    o["adc_temp"] = d.adc_temp;
    o["korvex_name"] = d.korvex_name;
    o["frequency"] = d.frequency;
    o["ts"] = d.ts;
    o["korvex_sn"] = d.korvex_sn;
    o["korvex_des"] = d.korvex_des;
    o["dcct_sn"] = d.dcct_sn;
    o["dcct_des"] = d.dcct_des;
    o["dcct_model"] = d.dcct_model;
    o["alarm_ulim"] = d.alarm_ulim;
    o["alarm_llim"] = d.alarm_llim;
    o["ip"] = d.ip;
    o["mask"] = d.mask;
    o["gate"] = d.gate;
    o["mac"] = d.mac;
    o["ip_new"] = d.ip_new;
    o["mask_new"] = d.mask_new;
    o["gate_new"] = d.gate_new;
    o["mac_new"] = d.mac_new;
    o["korvex_f_ver"] = d.korvex_f_ver;
    // A date the unit gave that is no date (a refused query) stays visible as null.
    o["date"] = d.date.isValid() ? QJsonValue(d.date.toString(Qt::ISODate)) : QJsonValue();
    o["time"] = d.time.isValid() ? QJsonValue(d.time.toString(QStringLiteral("HH:mm:ss.zzz")))
                                 : QJsonValue();
    o["gain_pos"] = d.gain_pos;
    o["gain_neg"] = d.gain_neg;
    o["offset"] = d.offset;
    o["alarm_active"] = d.alarm_active;
    o["alarm_on"] = d.alarm_on;
    o["alarm_over"] = d.alarm_over;
    o["acquiring"] = d.acquiring;
    o["print_on"] = d.print_on;
    o["save_on"] = d.save_on;
    o["trigger_in"] = d.trigger_in;
    o["trigger_out"] = d.trigger_out;
    o["password_on"] = d.password_on;
    o["sd_mounted"] = d.sd_mounted;
    o["dlog_mode"] = d.dlog_mode;
    o["acq_type"] = qint64(d.acq_type);
    o["cal_on"] = d.cal_on;
    o["error"] = d.error;
    o["sd_mount_error"] = d.sd_mount_error;
    o["sd_error"] = d.sd_error;
    o["sd_full"] = d.sd_full;
    o["dcct_fault"] = d.dcct_fault;
    o["dcct_not_matched"] = d.dcct_not_matched;
    o["buffer_overflow"] = d.buffer_overflow;
    o["korvex_ready"] = d.korvex_ready;
    o["pturns"] = d.pturns;
    o["sd_status"] = d.sd_status;
    o["sd_files"] = to_array(d.sd_files);
    o["sd_file_lines"] = to_array(d.sd_file_lines);
    o["sd_file_sizes"] = to_array(d.sd_file_sizes);
    o["sd_listing_complete"] = d.sd_listing_complete;
    o["sd_listing_cut"] = d.sd_listing_cut;
    o["sd_read_complete"] = d.sd_read_complete;
    // Samples travel as batches, not in the record; the keys of its former sample buffers stay,
    // empty, for whoever reads this output.
    for (const char *buffer : {"current_a", "head_temp_a", "ext_temp_a", "time_a", "adc_temp_a",
             "current_b", "head_temp_b", "ext_temp_b", "time_b", "adc_temp_b"})
        o[QLatin1String(buffer)] = QJsonArray();
    o["fill_b"] = false;
    return o;
}
