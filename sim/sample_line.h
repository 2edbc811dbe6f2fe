// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sim/waveform.h"

#include <QByteArray>

// One line of the sample stream: counter, status byte (two hex digits),
// current, then the optional temperatures of the channel set in the order
// head, external, ADC, separated by single blanks.
void append_sample_line(QByteArray &out, qint64 counter, unsigned status_byte, double current,
    const Waveform::Reading &reading, unsigned channels, const QByteArray &line_end);
