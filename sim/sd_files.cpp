// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/sd_files.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

// Builds the text of the files on a simulated unit's card without reading a clock or a random
// source. Each of the log functions drives a Log_writer of its own, which gathers the bytes in
// out, and factory_sd_files puts the results together. A writer's seed fixes its noise sequence,
// and each noise call moves that sequence on, so adding, dropping or reordering calls changes the
// numbers that follow.
class Log_writer
{
public:
    explicit Log_writer(quint32 seed) : state(seed) { }

    // Clock text of the day 14.03.2025 at the given milliseconds after midnight.
    void put_stamp(qint64 ms)
    {
        char text[32];
        // The hour wraps at 24, so times past midnight keep the same date. For 28800100 ms the
        // text is "14.03.2025 08:00:00.100".
        const int length = std::snprintf(text, sizeof text, "14.03.2025 %02d:%02d:%02d.%03d",
            static_cast<int>(ms / 3600000 % 24), static_cast<int>(ms / 60000 % 60),
            static_cast<int>(ms / 1000 % 60), static_cast<int>(ms % 1000));
        out.append(text, length);
    }

    void put_number(double value)
    {
        char text[32];
        text[0] = ' ';
        // to_chars ignores the locale, so the decimal separator stays a point on every machine.
        const auto end
            = std::to_chars(text + 1, text + sizeof text, value, std::chars_format::fixed, 4).ptr;
        out.append(text, static_cast<int>(end - text));
    }

    void put(const char *text) { out.append(text); }
    void put(const QByteArray &text) { out.append(text); }
    void end_line() { out.append("\r\n"); }

    // Deterministic noise in -1 .. 1 (a plain LCG: the content must never change).
    double noise()
    {
        state = state * 1664525u + 1013904223u;
        // The upper 24 bits divided by 2^23 give 0 to just under 2, then shifted down by 1. From
        // seed 1 the state becomes 1015568748, the shift leaves 3967065, and the result is about
        // -0.527.
        return static_cast<double>(state >> 8) / static_cast<double>(1u << 23) - 1.0;
    }

    QByteArray out;

private:
    quint32 state;
};

QByteArray data_log(const char *name, qint64 start_ms, int frequency_hz, qint64 minimum_size,
    bool with_temperatures, quint32 seed)
{
    Log_writer log(seed);
    log.put("# KORVEX DATA LOG ");
    log.put(name);
    log.end_line();
    log.put("# START ");
    log.put_stamp(start_ms);
    log.put(" FREQ " + QByteArray::number(frequency_hz) + " HZ");
    log.put(with_temperatures ? " CHANNELS CURRENT HEAD EXT" : " CHANNELS CURRENT");
    log.end_line();
    // Whole milliseconds: 10 Hz gives 100 and 1 Hz gives 1000. A rate that does not divide 1000
    // would make the stamps drift from t.
    const qint64 period_ms = 1000 / frequency_hz;
    qint64 counter = 1;
    // The size is tested before each line, so no line is cut and the file ends somewhat above
    // minimum_size.
    for (; log.out.size() < minimum_size; ++counter) {
        const double t = static_cast<double>(counter - 1) / frequency_hz;
        log.put_stamp(start_ms + (counter - 1) * period_ms);
        log.put(" " + QByteArray::number(counter) + " 00");
        log.put_number(50.0 + 40.0 * std::sin(t / 4.7746) + 0.02 * log.noise());
        if (with_temperatures) {
            log.put_number(35.0 + 0.8 * std::sin(t / 95.0) + 0.02 * log.noise());
            log.put_number(23.0 + 0.5 * std::sin(t / 143.0) + 0.02 * log.noise());
        }
        log.end_line();
    }
    log.put("# STOP ");
    // The counter already stands one past the last sample, so the stop time lies one period after
    // it.
    log.put_stamp(start_ms + (counter - 1) * period_ms);
    log.end_line();
    return log.out;
}

QByteArray event_log()
{
    static const char *const events[] = {"POWER ON", "SD MOUNTED", "CLOCK SET", "ACQUISITION START",
        "ALARM OVER LIMIT 150.0000", "ALARM CLEARED", "ACQUISITION STOP", "TRIGGER OUT",
        "ACQUISITION START", "ACQUISITION STOP", "SD UNMOUNTED", "POWER OFF"};
    Log_writer log(7);
    qint64 ms = 8 * 3600000;
    for (int round = 0; round < 3; ++round)
        for (const char *event : events) {
            log.put_stamp(ms);
            log.put(" ");
            log.put(event);
            log.end_line();
            // Steps lie between 61 and 121 seconds, so the stamps always rise.
            ms += 61000 + static_cast<qint64>(30000 * (1.0 + log.noise()));
        }
    return log.out;
}

QByteArray ack_log()
{
    static const char *const entries[]
        = {"BACKUP-ACKNOWLEDGED", "HOST ACK RECEIVED", "ACKNOWLEDGE PENDING", "RETRY AFTER ACK"};
    Log_writer log(11);
    qint64 ms = 9 * 3600000;
    for (int sequence = 1; sequence <= 160; ++sequence) {
        log.put(QByteArray::number(sequence).rightJustified(4, '0') + " ");
        log.put_stamp(ms);
        log.put(" ");
        // Sequence 1 takes the second entry, and each multiple of 4 takes the first.
        log.put(entries[sequence % 4]);
        log.put(" SEQ " + QByteArray::number(sequence));
        log.end_line();
        ms += 1500;
    }
    // Ends on the letters ACK right before the line end, just like the unit's own terminator.
    log.put("END OF BACKUP LOG ACK");
    log.end_line();
    return log.out;
}

} // namespace

QVector<Sd_file> factory_sd_files(bool with_ack_file)
{
    // Built once, on the first call, since LOG0002.TXT alone takes more than 4 MiB of formatted
    // text.
    static const QVector<Sd_file> standard = {
        {"LOG0001.TXT", data_log("LOG0001.TXT", 8 * 3600000, 10, 12 * 1024, true, 1)},
        {"LOG0002.TXT", data_log("LOG0002.TXT", 9 * 3600000, 10, 4 * 1024 * 1024, true, 2)},
        {"LOG0003.TXT", data_log("LOG0003.TXT", 14 * 3600000, 1, 700, false, 3)},
        {"EVENTS.TXT", event_log()},
    };
    QVector<Sd_file> files = standard;
    if (with_ack_file)
        files.append({ack_file_name, ack_log()});
    return files;
}
