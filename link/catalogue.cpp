// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/catalogue.h"

#include "link/command.h"
#include "link/dcct_data.h"

#include <QRegularExpression>
#include <QTime>

namespace {

template<QString Dcct_data::*field>
void store(Dcct_data &data, const Exchange &exchange)
{
    data.*field = capped_unit_text(exchange.reply);
}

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
    data.korvex_f_ver = capped_unit_text(exchange.reply.section(QLatin1Char(':'), 1, 1));
}

void apply_time(Dcct_data &data, const Exchange &exchange)
{
    data.time = QTime(dotted_part(exchange.reply, 0), dotted_part(exchange.reply, 1),
        dotted_part(exchange.reply, 2), 0);
}

void apply_date(Dcct_data &data, const Exchange &exchange)
{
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
    for (const auto &pattern : patterns) {
        if (reply_has(exchange, pattern.digits)) {
            data.acq_type = pattern.acq_type;
            return;
        }
    }
}

void apply_status(Dcct_data &data, const Exchange &exchange)
{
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
    if (exchange.reply_class == Reply_class::ack)
        data.print_on = exchange.request.contains(QLatin1String("ON"));
}

void apply_mount(Dcct_data &data, const Exchange &exchange)
{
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
        data.sd_status = QStringLiteral("Unmounting Fail");
    }
}

using namespace Row_flag;
constexpr Row_kind plain = Row_kind::plain;

const QVector<Catalogue_row> rows = {
    // Acquisition, measurement, alarm, trigger and status.
    {0, "mode:?", nullptr, false, plain, 0,
        [](Dcct_data &d, const Exchange &e) {
            d.dlog_mode = reply_has(e, "DLOG");
        }},
    {1, "mode:", nullptr, true, plain, 0, nullptr},
    {3, "acq:", nullptr, true, Row_kind::acquisition, crosses_stream, nullptr},
    {4, "get", nullptr, false, plain, stops_timer | not_while_trigger_in,
        [](Dcct_data &d, const Exchange &e) {
            d.current = e.reply.toDouble();
        }},
    {5, "freq:?", nullptr, false, plain, 0, store<&Dcct_data::frequency>},
    {6, "freq:", nullptr, true, plain, 0, nullptr},
    {7, "TS:?", nullptr, false, plain, 0, store<&Dcct_data::ts>},
    {8, "TS:", nullptr, true, plain, 0, nullptr},
    {16, "print:", nullptr, true, plain, crosses_stream, apply_print},
    {17, "save:?", nullptr, false, plain, 0,
        [](Dcct_data &d, const Exchange &e) {
            d.save_on = reply_has(e, "ON");
        }},
    {18, "save:", nullptr, true, plain, 0, nullptr},
    {19, "EINIT", nullptr, false, plain, 0, nullptr},
    {32, "pturns:?", nullptr, false, plain, 0, store<&Dcct_data::pturns>},
    {33, "pturns:", nullptr, true, plain, 0, nullptr},
    {34, "cal:?", nullptr, false, plain, 0,
        [](Dcct_data &d, const Exchange &e) {
            d.cal_on = reply_has(e, "ON");
        }},
    {35, "cal:", nullptr, true, plain, 0, nullptr},
    {36, "alarm:?", nullptr, false, plain, 0,
        [](Dcct_data &d, const Exchange &e) {
            d.alarm_on = reply_has(e, "ON");
        }},
    {37, "alarm:ulim:", nullptr, true, plain, 0, nullptr},
    {38, "alarm:llim:", nullptr, true, plain, 0, nullptr},
    {39, "alarm:ulim:?", nullptr, false, plain, 0, store<&Dcct_data::alarm_ulim>},
    {40, "alarm:llim:?", nullptr, false, plain, 0, store<&Dcct_data::alarm_llim>},
    {41, "alarm:", nullptr, true, plain, 0, nullptr},
    {49, "trg:?", nullptr, false, plain, 0,
        [](Dcct_data &d, const Exchange &e) {
            d.trigger_in = reply_has(e, "IN");
            d.trigger_out = reply_has(e, "OUT");
        }},
    {50, "trg:", nullptr, true, plain, 0, nullptr},
    {53, "acqt:?", nullptr, false, plain, sets_stream_layout, apply_channel_set},
    {54, "acqt:", nullptr, true, plain, 0, nullptr},
    {80, "status:?", nullptr, false, plain, sets_stream_layout | error_query_follows, apply_status},
    {82, "err:?", nullptr, false, plain, 0, apply_error},
    {83, "err:clr", nullptr, false, plain, 0, nullptr},

    // SD card.
    {96, "SD:LS", nullptr, false, Row_kind::sd_listing, 0, nullptr},
    {97, "SD:READ:", nullptr, true, Row_kind::sd_read, 0, nullptr},
    {98, "SD:RM:", nullptr, true, plain, names_a_file, nullptr},
    {101, "SD:MOUNT", nullptr, false, plain, 0, apply_mount},
    {102, "SD:UNMOUNT", nullptr, false, plain, 0, apply_unmount},
    {103, "SD:?", nullptr, false, plain, 0,
        [](Dcct_data &d, const Exchange &e) {
            d.sd_mounted = !reply_has(e, "UNMOUNT");
        }},

    // Identity, calibration, clock and network.
    {65, "gett:adc", nullptr, false, plain, 0, store<&Dcct_data::adc_temp_text>},
    {67, "ver:?", nullptr, false, plain, 0, apply_version},
    {68, "time:", nullptr, true, plain, 0, nullptr},
    {69, "time:?", nullptr, false, plain, 0, apply_time},
    {70, "date:", nullptr, true, plain, 0, nullptr},
    {71, "date:?", nullptr, false, plain, 0, apply_date},
    {72, "korvex:name:", nullptr, true, plain, 0, nullptr},
    {73, "korvex:name:?", nullptr, false, plain, 0, store<&Dcct_data::korvex_name>},
    {112, "password:", nullptr, true, plain, 0, nullptr},
    {113, "match:?", nullptr, false, plain, 0,
        [](Dcct_data &d, const Exchange &e) {
            d.dcct_not_matched = !reply_has(e, "TRUE");
        }},
    {114, "match:force", nullptr, false, plain, 0, nullptr},
    {117, "offset:?", nullptr, false, plain, 0, store<&Dcct_data::offset>},
    {118, "offset:ZERO", nullptr, false, plain, stops_timer, nullptr},
    {120, "scale:pos:", nullptr, true, plain, stops_timer, nullptr},
    {121, "scale:neg:", nullptr, true, plain, stops_timer, nullptr},
    {128, "gain:neg:", nullptr, true, plain, 0, nullptr},
    {129, "gain:pos:", nullptr, true, plain, 0, nullptr},
    {130, "gain:pos:?", nullptr, false, plain, 0, store<&Dcct_data::gain_pos>},
    {131, "gain:neg:?", nullptr, false, plain, 0, store<&Dcct_data::gain_neg>},
    {133, "korvex:sn:?", "korvex:snint:?", false, plain, 0, store<&Dcct_data::korvex_sn>},
    {134, "korvex:des:?", "korvex:sn:?", false, plain, 0, store<&Dcct_data::korvex_des>},
    {136, "ip:?", nullptr, false, plain, 0, store<&Dcct_data::ip>},
    {137, "ip:", nullptr, true, plain, 0, nullptr},
    {144, "mask:?", nullptr, false, plain, 0, store<&Dcct_data::mask>},
    {145, "mask:", nullptr, true, plain, 0, nullptr},
    {146, "gate:?", nullptr, false, plain, 0, store<&Dcct_data::gate>},
    {147, "gate:", nullptr, true, plain, 0, nullptr},
    {148, "mac:?", nullptr, false, plain, 0, store<&Dcct_data::mac>},
    {149, "mac:", nullptr, true, plain, 0, nullptr},
    {256, "dcct:sn:?", "dcct:uid:?", false, plain, 0, store<&Dcct_data::dcct_sn>},
    {257, "dcct:des:?", "dcct:sn:?", false, plain, 0, store<&Dcct_data::dcct_des>},
    {258, "dcct:model:?", nullptr, false, plain, 0,
        [](Dcct_data &d, const Exchange &e) {
            if (e.reply_class == Reply_class::data)
                d.dcct_model = capped_unit_text(e.reply);
        }},
    {259, "dcct:des:", "dcct:sn:", true, plain, 0, nullptr},
    {260, "dcct:model:", nullptr, true, plain, 0, nullptr},
    {261, "korvex:des:", "korvex:sn:", true, plain, 0, nullptr},
    {262, "ip:new:?", nullptr, false, plain, 0, store<&Dcct_data::ip_new>},
    {263, "ip:new:", nullptr, true, plain, 0, nullptr},
    {264, "mask:new:?", nullptr, false, plain, 0, store<&Dcct_data::mask_new>},
    {272, "gate:new:?", nullptr, false, plain, 0, store<&Dcct_data::gate_new>},
    {274, "mac:new:?", nullptr, false, plain, 0, store<&Dcct_data::mac_new>},
};

} // namespace

const QLatin1String cut_marker("...");

QString capped_unit_text(const QString &text)
{
    // Every widget, title and plot legend that shows the text pays for its length on each
    // paint; no field of the unit needs more than a few dozen characters.
    if (text.size() <= unit_text_limit)
        return text;
    return text.left(unit_text_limit - cut_marker.size()) + cut_marker;
}

const QVector<Catalogue_row> &catalogue()
{
    return rows;
}

const Catalogue_row *catalogue_row(int number)
{
    for (const Catalogue_row &row : rows) {
        if (row.number == number)
            return &row;
    }
    return nullptr;
}

bool uses_first_name_set(const QString &firmware_version)
{
    // The major version decides. Looking for "1." anywhere would also pick 2.1.0 or 0.1.2.
    static const QRegularExpression first_number(QStringLiteral("\\d+"));
    const QRegularExpressionMatch match = first_number.match(firmware_version);
    return match.hasMatch() && match.captured().toInt() == 1
        && firmware_version.mid(match.capturedEnd(), 1) == QLatin1String(".");
}

QString request_text(
    const Catalogue_row &row, const QString &argument, const QString &firmware_version)
{
    const char *request = row.request_second_generation && !uses_first_name_set(firmware_version)
        ? row.request_second_generation
        : row.request;
    QString text = QString::fromLatin1(request);
    if (row.takes_argument)
        text += argument;
    return text;
}
