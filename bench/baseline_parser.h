// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QVector>

// The yardstick for filing: sample lines cut at "\r" and their fields read with std::from_chars
// into plain arrays, nothing else.
class Baseline_parser
{
public:
    // Parses every line of bytes; returns the number of sample lines read.
    int parse(const QByteArray &bytes);
    double checksum() const { return sum; }

private:
    QVector<double> counters;
    QVector<double> currents;
    QVector<double> temperatures;
    double sum = 0.0;
};

// CPU seconds the calling thread has used.
double thread_cpu_now();
// CPU ns per line of the baseline parser on bytes: the median of several passes, each long
// enough to time, so a busy machine shifts it as little as it can.
double baseline_ns_per_line(const QByteArray &bytes);
