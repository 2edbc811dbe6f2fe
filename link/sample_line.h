// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// One line of the unit's sample stream, parsed straight from its bytes: at 100 000 lines per
// second there is no room for a QString per field.
struct Sample_line
{
    double counter = 0.0;
    quint32 status = 0;
    double current = 0.0;
    // The optional channels the line carries, in wire order (head, external, ADC).
    double head = 0.0;
    double ext = 0.0;
    double adc = 0.0;
};

// Reads the line [begin, end), without its "\r". Leading "\n" and trailing blanks, "\n" and
// "\r" are tolerated. A sample line starts with a decimal counter, a hexadecimal status byte
// and a decimal current; anything else (a reply, a garbage line, an empty line) is not one and
// gives false. Optional fields selected by layout (a copy of acq_type) that are missing or not
// numbers read as 0, as do all of them when layout is above 7.
bool parse_sample_line(const char *begin, const char *end, quint32 layout, Sample_line &line);

// Strips what a line may carry around its text: leading "\n", then trailing blanks, "\n" and
// "\r" in that order.
void trim_line(const char *&begin, const char *&end);
