// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QTime>
#include <QVector>

// Everything the program knows about one unit. The device thread owns the only
// writable instance; everyone else works on copies carried by its signals.
struct Dcct_data
{
    QString adc_temp_text = QStringLiteral("0");
    double current = 0.0;
    double head_temp = 0.0;
    double ext_temp = 0.0;
    double adc_temp = 0.0;
    QString korvex_name = QStringLiteral("-");
    QString frequency = QStringLiteral("0");
    QString ts = QStringLiteral("0");
    QString korvex_sn = QStringLiteral("-");
    QString korvex_des = QStringLiteral("-");
    QString dcct_sn = QStringLiteral("-");
    QString dcct_des = QStringLiteral("-");
    QString dcct_model = QStringLiteral("-");
    QString alarm_ulim = QStringLiteral("0");
    QString alarm_llim = QStringLiteral("0");
    QString ip = QStringLiteral("-");
    QString mask = QStringLiteral("-");
    QString gate = QStringLiteral("-");
    QString mac = QStringLiteral("-");
    QString ip_new = QStringLiteral("-");
    QString mask_new = QStringLiteral("-");
    QString gate_new = QStringLiteral("-");
    QString mac_new = QStringLiteral("-");
    QString korvex_f_ver = QStringLiteral("-");
    QDate date = QDate(1978, 4, 11);
    QTime time = QTime(0, 0, 0, 0);
    QString gain_pos = QStringLiteral("0");
    QString gain_neg = QStringLiteral("0");
    QString offset = QStringLiteral("0");
    bool alarm_active = false;
    bool alarm_on = false;
    bool alarm_over = false;
    bool acquiring = false;
    bool print_on = false;
    bool save_on = false;
    bool trigger_in = false;
    bool trigger_out = false;
    bool password_on = false;
    bool sd_mounted = false;
    bool dlog_mode = false;
    quint32 acq_type = 0;
    bool cal_on = false;
    bool error = false;
    bool sd_mount_error = false;
    bool sd_error = false;
    bool sd_full = false;
    bool dcct_fault = false;
    bool dcct_not_matched = false;
    bool buffer_overflow = false;
    bool korvex_ready = false;
    QString pturns = QStringLiteral("1");
    QString sd_status = QStringLiteral("-");
    QList<QString> sd_files;
    QList<QString> sd_file_lines;
    QList<double> sd_file_sizes;
    // How the last SD listing and file read ended: with the unit's ACK and nothing missing
    // (a listing also with every size asked), or cut short at the name limit.
    bool sd_listing_complete = false;
    bool sd_listing_cut = false;
    bool sd_read_complete = false;
    // How many times the unit answered NAK to a request, by command number: a setting it
    // refused, whatever the value it keeps.
    QHash<int, int> refusals;

    void reset() { *this = Dcct_data(); }
};

Q_DECLARE_METATYPE(Dcct_data)

// Registers the record for queued signals; safe to call more than once.
void register_dcct_data_metatype();

// Optional channels of a sample line, as bits of acq_type.
namespace Channel {
constexpr quint32 adc = 1;
constexpr quint32 ext = 2;
constexpr quint32 head = 4;
} // namespace Channel

// The sampling rate in the record's frequency text, in Hz, or 0 when the text is no usable rate
// (not a number, "10,5", zero, negative, not finite, or outside 0.001 Hz to 1 GHz). Sample
// times are then counted in samples, as if at 1 Hz.
double usable_frequency(const QString &frequency);

// A status or error word as the unit sends it: hexadecimal, 0 when it is not.
quint32 parse_hex_word(const QString &text);

// Bits 17..19 of the status word carry the channel set in the unit's own order.
quint32 acq_type_from_status(quint32 status_word);

void apply_status_word(Dcct_data &data, quint32 status_word);
void apply_error_word(Dcct_data &data, quint32 error_word);
void apply_sample_status(Dcct_data &data, quint32 status_byte);
