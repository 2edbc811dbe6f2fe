// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVector>

struct Dcct_data;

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
    acquisition, // command 3: start or stop, the queue and the sample buffers
    sd_listing, // command 96
    sd_read // command 97
};

namespace Row_flag {
constexpr unsigned stops_timer = 1; // the next tick comes a full period after it
constexpr unsigned not_while_trigger_in = 2; // nothing is sent while trigger_in is set
constexpr unsigned sets_stream_layout = 4; // the channel's stream_layout follows acq_type
constexpr unsigned error_query_follows = 8; // err:? at once when the record shows an error
constexpr unsigned crosses_stream = 16; // may be sent while the unit streams
constexpr unsigned names_a_file = 32; // carries an SD file name: sent as the bytes listed
constexpr unsigned answers_with_data = 64; // a query: a data line answers it, or a refusal
} // namespace Row_flag

// One command number of the wire protocol.
struct Catalogue_row
{
    int number;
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
// The row of a command number, or null when the number has none.
const Catalogue_row *catalogue_row(int number);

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
