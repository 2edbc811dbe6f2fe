// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

class Sd_card;

// The log file an acquisition writes to the card while saving is on: a new LOGnnnn.TXT per
// acquisition, a header, one line per sample (CR LF ends, as the card's own files) and a stop
// line. It grows while the acquisition runs, so the listing shows it getting bigger.
class Sd_recorder
{
public:
    // Longest log the card takes; beyond it the card counts as full.
    static constexpr qint64 max_log_size = 64 * 1024 * 1024;

    enum class Outcome { written, card_full };

    // stamp: the unit's date and time at the start, as its clock shows them.
    void start(Sd_card &card, const QByteArray &stamp, double rate_hz, unsigned channels);
    Outcome append(Sd_card &card, const QByteArray &sample_line);
    void stop(Sd_card &card, const QByteArray &stamp);

    bool recording() const { return !file_name.isEmpty(); }
    const QByteArray &name() const { return file_name; }

private:
    QByteArray file_name;
};
