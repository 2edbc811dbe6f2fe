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
