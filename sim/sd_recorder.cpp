// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/sd_recorder.h"

#include "sim/sd_card.h"
#include "sim/unit_settings.h"

namespace {
// Keeps the log of a running acquisition on the card: start creates the file with its header,
// append adds sample lines, and stop closes it. The file name is the only state held here, and its
// being non-empty is what recording() reports.
QByteArray channel_names(unsigned channels)
{
    QByteArray names = " CHANNELS CURRENT";
    if (channels & Sample_channel::head)
        names += " HEAD";
    if (channels & Sample_channel::ext)
        names += " EXT";
    if (channels & Sample_channel::adc)
        names += " ADC";
    return names;
}

QByteArray next_free_log_name(const Sd_card &card)
{
    for (int number = 1;; ++number) {
        // Numbers above 9999 simply get longer, as in LOG10000.TXT, because rightJustified pads
        // but does not cut.
        const QByteArray name = "LOG" + QByteArray::number(number).rightJustified(4, '0') + ".TXT";
        if (!card.find(name))
            return name;
    }
}
} // namespace

void Sd_recorder::start(Sd_card &card, const QByteArray &stamp, double rate_hz, unsigned channels)
{
    file_name = next_free_log_name(card);
    card.create(file_name,
        "# KORVEX DATA LOG " + file_name + "\r\n# START " + stamp + " FREQ "
            + QByteArray::number(rate_hz, 'g', 10) + " HZ" + channel_names(channels) + "\r\n");
    card.set_open_file(file_name);
}

Sd_recorder::Outcome Sd_recorder::append(Sd_card &card, const QByteArray &sample_line)
{
    const Sd_file *file = card.find(file_name);
    // A file that has gone from the card is reported as card_full too. The test comes before the
    // write, so a line is stored whole or not at all.
    if (!file || file->content.size() + sample_line.size() > max_log_size)
        return Outcome::card_full;
    card.append(file_name, sample_line);
    return Outcome::written;
}

void Sd_recorder::stop(Sd_card &card, const QByteArray &stamp)
{
    if (!recording())
        return;
    if (card.find(file_name))
        card.append(file_name, "# STOP " + stamp + "\r\n");
    card.set_open_file({});
    file_name.clear();
}
