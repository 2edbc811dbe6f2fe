// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/catalogue.h"

#include "link/command.h"
#include "link/dcct_data.h"

#include <QRegularExpression>
#include <QTime>

namespace {

// The field is a template argument, so each store<...> is a function of its own with the same
// signature as the hand-written apply functions and fits straight into a table row. It does not
// look at reply_class: the capped reply text replaces the field as it came.
template<QString Dcct_data::*field>
void store(Dcct_data &data, const Exchange &exchange)
{
    data.*field = capped_unit_text(exchange.reply);
}

// A case-sensitive search anywhere in the reply, so text around the word does no harm. The word
// must not also occur inside the opposite answer.
bool reply_has(const Exchange &exchange, const char *word)
{
    return exchange.reply.contains(QLatin1String(word));
}

// Day.month.year and hour.minute.second: every part a decimal integer, 0 when it is not.
int dotted_part(const QString &reply, int index)
{
    return reply.section(QLatin1Char('.'), index, index).toInt();
}

void apply_version(Dcct_data &data, const Exchange &exchange)
{
    // Takes what stands between the first and second colon: "ver:2.1.0" gives "2.1.0". A reply
    // without a colon gives an empty version.
    data.korvex_f_ver = capped_unit_text(exchange.reply.section(QLatin1Char(':'), 1, 1));
}

void apply_time(Dcct_data &data, const Exchange &exchange)
{
    // "14.05.30" becomes 14:05:30. Parts that are not numbers count as 0, so a reply with no
    // numbers reads as midnight, which is a valid time.
    data.time = QTime(dotted_part(exchange.reply, 0), dotted_part(exchange.reply, 1),
        dotted_part(exchange.reply, 2), 0);
}

void apply_date(Dcct_data &data, const Exchange &exchange)
{
    // The reply runs day, month, year and QDate wants the year first, hence the indices 2, 1, 0. A
    // missing part becomes 0; a month or day of 0 makes the date invalid.
    data.date = QDate(dotted_part(exchange.reply, 2), dotted_part(exchange.reply, 1),
        dotted_part(exchange.reply, 0));
}

void apply_channel_set(Dcct_data &data, const Exchange &exchange)
{
    // "11" is tested first, so "110" means both channels.
    static const struct
    {
        const char *digits;
        quint32 acq_type;
    } patterns[] = {{"11", 3}, {"01", 1}, {"10", 2}, {"00", 0}};
    // The left digit counts 2 and the right one 1, so "10" gives 2. The first pattern found wins,
    // and a reply with none of them leaves acq_type as it was.
    for (const auto &pattern : patterns) {
        if (reply_has(exchange, pattern.digits)) {
            data.acq_type = pattern.acq_type;
            return;
        }
    }
}

void apply_status(Dcct_data &data, const Exchange &exchange)
{
    // Only a data reply holds a status word. Parsing any other kind as hex would overwrite the
    // flags with something the unit never reported. apply_error follows the same rule.
    if (exchange.reply_class == Reply_class::data)
        apply_status_word(data, parse_hex_word(exchange.reply));
}

void apply_error(Dcct_data &data, const Exchange &exchange)
{
    if (exchange.reply_class == Reply_class::data)
        apply_error_word(data, parse_hex_word(exchange.reply));
}

void apply_print(Dcct_data &data, const Exchange &exchange)
{
    // The acknowledgement does not say which state was set, so the state is read from the request:
    // one containing "ON" sets the flag, any other clears it. Without an acknowledgement the flag
    // stays.
    if (exchange.reply_class == Reply_class::ack)
        data.print_on = exchange.request.contains(QLatin1String("ON"));
}

void apply_mount(Dcct_data &data, const Exchange &exchange)
{
    // Any reply other than an acknowledgement counts as not mounted, even if the card was mounted
    // before.
    data.sd_mounted = exchange.reply_class == Reply_class::ack;
    data.sd_status = data.sd_mounted ? QStringLiteral("Mounted")
                                     : QStringLiteral("Mounting Fail (Is SD present?)");
}

void apply_unmount(Dcct_data &data, const Exchange &exchange)
{
    if (exchange.reply_class == Reply_class::ack) {
        data.sd_mounted = false;
        data.sd_status = QStringLiteral("Unmounted");
    } else {
        // A refused unmount changes only the text; sd_mounted keeps its value, unlike after a
        // failed mount.
        data.sd_status = QStringLiteral("Unmounting Fail");
    }
}

using namespace Row_flag;
using C = Command_id;
constexpr Row_kind plain = Row_kind::plain;

// A row gives the id, the request, its second-generation form (nullptr when there is just one),
// whether an argument is appended, the kind, the flags and the function that stores the reply.
// Where that function is nullptr the row puts nothing in the record: after set_frequency, for
// instance, the record holds the old value until query_frequency runs. Lookup goes by id and takes
// the first match, so an id must appear once, while the order of rows is free.
const QVector<Catalogue_row> rows = {
    // Acquisition, measurement, alarm, trigger and status.
    {C::query_mode, "mode:?", nullptr, false, plain, 0,
        [](Dcct_data &d, const Exchange &e) {
            d.dlog_mode = reply_has(e, "DLOG");
        }},
    {C::set_mode, "mode:", nullptr, true, plain, 0, nullptr},
    {C::set_acquisition, "acq:", nullptr, true, Row_kind::acquisition, crosses_stream, nullptr},
    {C::read_current, "get", nullptr, false, plain, stops_timer | not_while_trigger_in,
        [](Dcct_data &d, const Exchange &e) {
            // Text that is not a number reads as 0. "nan" does parse, and the setup form's
            // set_reading then shows it as 0.
            d.current = e.reply.toDouble();
        }},
    {C::query_frequency, "freq:?", nullptr, false, plain, 0, store<&Dcct_data::frequency>},
    {C::set_frequency, "freq:", nullptr, true, plain, 0, nullptr},
    {C::query_ts, "TS:?", nullptr, false, plain, 0, store<&Dcct_data::ts>},
    {C::set_ts, "TS:", nullptr, true, plain, 0, nullptr},
    {C::set_print, "print:", nullptr, true, plain, crosses_stream, apply_print},
    {C::query_save, "save:?", nullptr, false, plain, 0,
        [](Dcct_data &d, const Exchange &e) {
            // "OFF" does not contain "ON", so the two answers stay apart; the calibration and
            // alarm queries rely on the same.
            d.save_on = reply_has(e, "ON");
        }},
    {C::set_save, "save:", nullptr, true, plain, 0, nullptr},
    {C::init_eeprom, "EINIT", nullptr, false, plain, 0, nullptr},
    {C::query_pturns, "pturns:?", nullptr, false, plain, 0, store<&Dcct_data::pturns>},
    {C::set_pturns, "pturns:", nullptr, true, plain, 0, nullptr},
    {C::query_cal, "cal:?", nullptr, false, plain, 0,
        [](Dcct_data &d, const Exchange &e) {
            d.cal_on = reply_has(e, "ON");
        }},
    {C::set_cal, "cal:", nullptr, true, plain, 0, nullptr},
    {C::query_alarm, "alarm:?", nullptr, false, plain, 0,
        [](Dcct_data &d, const Exchange &e) {
            d.alarm_on = reply_has(e, "ON");
        }},
    {C::set_alarm_ulim, "alarm:ulim:", nullptr, true, plain, 0, nullptr},
    {C::set_alarm_llim, "alarm:llim:", nullptr, true, plain, 0, nullptr},
    {C::query_alarm_ulim, "alarm:ulim:?", nullptr, false, plain, 0, store<&Dcct_data::alarm_ulim>},
    {C::query_alarm_llim, "alarm:llim:?", nullptr, false, plain, 0, store<&Dcct_data::alarm_llim>},
    {C::set_alarm, "alarm:", nullptr, true, plain, 0, nullptr},
    {C::query_trigger, "trg:?", nullptr, false, plain, 0,
        [](Dcct_data &d, const Exchange &e) {
            // The two words are looked for separately. A reply with neither clears both flags,
            // which the setup form shows as trigger off.
            d.trigger_in = reply_has(e, "IN");
            d.trigger_out = reply_has(e, "OUT");
        }},
    {C::set_trigger, "trg:", nullptr, true, plain, 0, nullptr},
    {C::query_acq_type, "acqt:?", nullptr, false, plain, sets_stream_layout, apply_channel_set},
    {C::set_acq_type, "acqt:", nullptr, true, plain, 0, nullptr},
    {C::query_status, "status:?", nullptr, false, plain, sets_stream_layout | error_query_follows,
        apply_status},
    {C::query_errors, "err:?", nullptr, false, plain, 0, apply_error},
    {C::clear_errors, "err:clr", nullptr, false, plain, 0, nullptr},

    // SD card.
    {C::list_sd_files, "SD:LS", nullptr, false, Row_kind::sd_listing, 0, nullptr},
    {C::read_sd_file, "SD:READ:", nullptr, true, Row_kind::sd_read, 0, nullptr},
    {C::remove_sd_file, "SD:RM:", nullptr, true, plain, names_a_file, nullptr},
    {C::mount_sd, "SD:MOUNT", nullptr, false, plain, 0, apply_mount},
    {C::unmount_sd, "SD:UNMOUNT", nullptr, false, plain, 0, apply_unmount},
    {C::query_sd_mounted, "SD:?", nullptr, false, plain, 0,
        [](Dcct_data &d, const Exchange &e) {
            // "MOUNT" is part of "UNMOUNT", so only the longer word tells the states apart. Each
            // reply without it counts as mounted. sd_status is not touched here and keeps the text
            // of the last mount or unmount.
            d.sd_mounted = !reply_has(e, "UNMOUNT");
        }},

    // Identity, calibration, clock and network.
    {C::query_adc_temp, "gett:adc", nullptr, false, plain, 0, store<&Dcct_data::adc_temp_text>},
    {C::query_version, "ver:?", nullptr, false, plain, 0, apply_version},
    {C::set_time, "time:", nullptr, true, plain, 0, nullptr},
    {C::query_time, "time:?", nullptr, false, plain, 0, apply_time},
    {C::set_date, "date:", nullptr, true, plain, 0, nullptr},
    {C::query_date, "date:?", nullptr, false, plain, 0, apply_date},
    {C::set_korvex_name, "korvex:name:", nullptr, true, plain, 0, nullptr},
    {C::query_korvex_name, "korvex:name:?", nullptr, false, plain, 0,
        store<&Dcct_data::korvex_name>},
    {C::set_password, "password:", nullptr, true, plain, 0, nullptr},
    {C::query_match, "match:?", nullptr, false, plain, 0,
        [](Dcct_data &d, const Exchange &e) {
            // The record's flag is the negative of the answer: a reply without "TRUE" counts as
            // not matched.
            d.dcct_not_matched = !reply_has(e, "TRUE");
        }},
    {C::force_match, "match:force", nullptr, false, plain, 0, nullptr},
    {C::query_offset, "offset:?", nullptr, false, plain, 0, store<&Dcct_data::offset>},
    {C::zero_offset, "offset:ZERO", nullptr, false, plain, stops_timer, nullptr},
    {C::set_scale_pos, "scale:pos:", nullptr, true, plain, stops_timer, nullptr},
    {C::set_scale_neg, "scale:neg:", nullptr, true, plain, stops_timer, nullptr},
    {C::set_gain_neg, "gain:neg:", nullptr, true, plain, 0, nullptr},
    {C::set_gain_pos, "gain:pos:", nullptr, true, plain, 0, nullptr},
    {C::query_gain_pos, "gain:pos:?", nullptr, false, plain, 0, store<&Dcct_data::gain_pos>},
    {C::query_gain_neg, "gain:neg:?", nullptr, false, plain, 0, store<&Dcct_data::gain_neg>},
    {C::query_korvex_sn, "korvex:sn:?", "korvex:snint:?", false, plain, 0,
        store<&Dcct_data::korvex_sn>},
    {C::query_korvex_des, "korvex:des:?", "korvex:sn:?", false, plain, 0,
        store<&Dcct_data::korvex_des>},
    {C::query_ip, "ip:?", nullptr, false, plain, 0, store<&Dcct_data::ip>},
    {C::set_ip, "ip:", nullptr, true, plain, 0, nullptr},
    {C::query_mask, "mask:?", nullptr, false, plain, 0, store<&Dcct_data::mask>},
    {C::set_mask, "mask:", nullptr, true, plain, 0, nullptr},
    {C::query_gate, "gate:?", nullptr, false, plain, 0, store<&Dcct_data::gate>},
    {C::set_gate, "gate:", nullptr, true, plain, 0, nullptr},
    {C::query_mac, "mac:?", nullptr, false, plain, 0, store<&Dcct_data::mac>},
    {C::set_mac, "mac:", nullptr, true, plain, 0, nullptr},
    {C::query_dcct_sn, "dcct:sn:?", "dcct:uid:?", false, plain, 0, store<&Dcct_data::dcct_sn>},
    {C::query_dcct_des, "dcct:des:?", "dcct:sn:?", false, plain, 0, store<&Dcct_data::dcct_des>},
    {C::query_dcct_model, "dcct:model:?", nullptr, false, plain, 0,
        [](Dcct_data &d, const Exchange &e) {
            // Unlike store, this keeps the previous model when the reply is not data, so a refusal
            // is never parsed as a model code.
            if (e.reply_class == Reply_class::data)
                d.dcct_model = capped_unit_text(e.reply);
        }},
    {C::set_dcct_des, "dcct:des:", "dcct:sn:", true, plain, 0, nullptr},
    {C::set_dcct_model, "dcct:model:", nullptr, true, plain, 0, nullptr},
    {C::set_korvex_des, "korvex:des:", "korvex:sn:", true, plain, 0, nullptr},
    {C::query_ip_new, "ip:new:?", nullptr, false, plain, 0, store<&Dcct_data::ip_new>},
    {C::set_ip_new, "ip:new:", nullptr, true, plain, 0, nullptr},
    {C::query_mask_new, "mask:new:?", nullptr, false, plain, 0, store<&Dcct_data::mask_new>},
    {C::query_gate_new, "gate:new:?", nullptr, false, plain, 0, store<&Dcct_data::gate_new>},
    {C::query_mac_new, "mac:new:?", nullptr, false, plain, 0, store<&Dcct_data::mac_new>},
};

} // namespace

const QLatin1String cut_marker("...");

QString capped_unit_text(const QString &text)
{
    // Every widget, title and plot legend that shows the text pays for its length on each
    // paint; no field of the unit needs more than a few dozen characters.
    if (text.size() <= unit_text_limit)
        return text;
    // The marker counts towards the limit: if that were 10, a longer text would keep 7 characters
    // plus "...". The limit must not be smaller than the marker, since left() with a negative
    // length returns the whole text.
    return text.left(unit_text_limit - cut_marker.size()) + cut_marker;
}

const QVector<Catalogue_row> &catalogue()
{
    return rows;
}

// A linear search that returns a pointer into the constant table, valid as long as the program
// runs. An id without a row gives nullptr, so the caller has to test for it.
const Catalogue_row *catalogue_row(Command_id id)
{
    for (const Catalogue_row &row : rows) {
        if (row.id == id)
            return &row;
    }
    return nullptr;
}

bool uses_first_name_set(const QString &firmware_version)
{
    // The major version decides. Looking for "1." anywhere would also pick 2.1.0 or 0.1.2.
    static const QRegularExpression first_number(QStringLiteral("\\d+"));
    const QRegularExpressionMatch match = first_number.match(firmware_version);
    // The first run of digits must equal 1 and be followed directly by a dot. "v1.4" qualifies;
    // "10.2" does not, because the run is 10, nor does a bare "1". A text without digits gives
    // false and so selects the second-generation names.
    return match.hasMatch() && match.captured().toInt() == 1
        && firmware_version.mid(match.capturedEnd(), 1) == QLatin1String(".");
}

QString request_text(
    const Catalogue_row &row, const QString &argument, const QString &firmware_version)
{
    // The same text can ask for different things in the two generations: "korvex:sn:?" is
    // query_korvex_sn for version 1 and query_korvex_des for the others. A request therefore has
    // to be identified by its Command_id, not by its text. Rows with one form use it for every
    // version.
    const char *request = row.request_second_generation && !uses_first_name_set(firmware_version)
        ? row.request_second_generation
        : row.request;
    QString text = QString::fromLatin1(request);
    // The argument is appended directly, as such requests end in their own colon: "freq:" and "50"
    // give "freq:50". For rows that take none, an argument passed in is ignored.
    if (row.takes_argument)
        text += argument;
    return text;
}
