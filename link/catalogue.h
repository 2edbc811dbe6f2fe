// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVector>

struct Dcct_data;

// The commands of the catalogue by name. Their numbers are fixed: korvex-cli takes them
// ("run 80"), and a number without a row stays a valid id that performs nothing.
enum class Command_id : int {
    // Acquisition, measurement, alarm, trigger and status.
    query_mode = 0,
    set_mode = 1,
    set_acquisition = 3,
    read_current = 4,
    query_frequency = 5,
    set_frequency = 6,
    query_ts = 7,
    set_ts = 8,
    set_print = 16,
    query_save = 17,
    set_save = 18,
    init_eeprom = 19,
    query_pturns = 32,
    set_pturns = 33,
    query_cal = 34,
    set_cal = 35,
    query_alarm = 36,
    set_alarm_ulim = 37,
    set_alarm_llim = 38,
    query_alarm_ulim = 39,
    query_alarm_llim = 40,
    set_alarm = 41,
    query_trigger = 49,
    set_trigger = 50,
    query_acq_type = 53,
    set_acq_type = 54,
    query_status = 80,
    query_errors = 82,
    clear_errors = 83,

    // SD card.
    list_sd_files = 96,
    read_sd_file = 97,
    remove_sd_file = 98,
    mount_sd = 101,
    unmount_sd = 102,
    query_sd_mounted = 103,

    // Identity, calibration, clock and network.
    query_adc_temp = 65,
    query_version = 67,
    set_time = 68,
    query_time = 69,
    set_date = 70,
    query_date = 71,
    set_korvex_name = 72,
    query_korvex_name = 73,
    set_password = 112,
    query_match = 113,
    force_match = 114,
    query_offset = 117,
    zero_offset = 118,
    set_scale_pos = 120,
    set_scale_neg = 121,
    set_gain_neg = 128,
    set_gain_pos = 129,
    query_gain_pos = 130,
    query_gain_neg = 131,
    query_korvex_sn = 133,
    query_korvex_des = 134,
    query_ip = 136,
    set_ip = 137,
    query_mask = 144,
    set_mask = 145,
    query_gate = 146,
    set_gate = 147,
    query_mac = 148,
    set_mac = 149,
    query_dcct_sn = 256,
    query_dcct_des = 257,
    query_dcct_model = 258,
    set_dcct_des = 259,
    set_dcct_model = 260,
    set_korvex_des = 261,
    query_ip_new = 262,
    set_ip_new = 263,
    query_mask_new = 264,
    query_gate_new = 272,
    query_mac_new = 274,
};

// What one exchange gave, handed to a row's reply handling.
struct Exchange
{
    QString request;
    int reply_class = 0;
    QString reply;
};

// Rows whose work goes beyond one exchange and a record update; the device thread carries them.
enum class Row_kind {
    plain,
    acquisition, // set_acquisition: start or stop, the queue and the sample buffers
    sd_listing, // list_sd_files
    sd_read // read_sd_file
};

namespace Row_flag {
constexpr unsigned stops_timer = 1; // the next tick comes a full period after it
constexpr unsigned not_while_trigger_in = 2; // nothing is sent while trigger_in is set
constexpr unsigned sets_stream_layout = 4; // the channel's stream_layout follows acq_type
constexpr unsigned error_query_follows = 8; // err:? at once when the record shows an error
constexpr unsigned crosses_stream = 16; // may be sent while the unit streams
constexpr unsigned names_a_file = 32; // carries an SD file name: sent as the bytes listed
} // namespace Row_flag

// One command of the wire protocol.
struct Catalogue_row
{
    Command_id id;
    // The request, or its prefix when the row takes an argument.
    const char *request;
    // The request with the second firmware generation's names; null when both are the same.
    const char *request_second_generation;
    bool takes_argument;
    Row_kind kind;
    unsigned flags;
    // Stores what the reply says in the record; null when the reply is not examined.
    void (*apply)(Dcct_data &data, const Exchange &exchange);
};

const QVector<Catalogue_row> &catalogue();
// The row of a command, or null when its number has none.
const Catalogue_row *catalogue_row(Command_id id);

// Firmware of major version 1 ("1.0.4") uses the first set of identity names, later ones
// ("2.1.0") and those not yet known ("-") the second.
bool uses_first_name_set(const QString &firmware_version);

// A text the unit gives (name, description, serial, version, SD file name) as the record keeps
// it: at most unit_text_limit characters, a longer one cut there and marked with cut_marker.
constexpr int unit_text_limit = 256;
extern const QLatin1String cut_marker;
QString capped_unit_text(const QString &text);
QString request_text(
    const Catalogue_row &row, const QString &argument, const QString &firmware_version);
