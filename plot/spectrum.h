// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVector>

// The amplitude spectrum of evenly spaced readings: one side, scaled so that a sine of
// amplitude a shows a peak of height a (the window's gain is divided out); the mean shows at
// 0 Hz at its own height.
class Spectrum
{
public:
    enum class Window { hann, flat_top, rectangular };
    static QString window_name(Window window);

    // The most readings one spectrum takes: a longer range is cut to its first this many. The
    // readings, the transform's input and its output then take 64 MiB each.
    static constexpr int most_samples = 1 << 23;

    // Readings that are not numbers (breaks in the line) count as the mean of the others.
    // Safe to call from any thread, also from several at once.
    static Spectrum of(QVector<double> readings, double sampling_hz, Window window);
    // The rate at which readings were taken, from their times (a unit's counter steps put on
    // the time axis): the mean of the steps near the median, so that an outage inside the range
    // does not move it; one step alone carries the rounding of a time since the epoch. 0 when
    // the times do not tell.
    static double sampling_hz_of_times(const QVector<double> &keys);

    const QVector<double> &frequencies() const { return frequencies_hz; }
    const QVector<double> &amplitudes() const { return amplitudes_; }
    double bin_hz() const { return bin; }
    // The bin whose frequency lies nearest to hz.
    int bin_nearest(double hz) const;

private:
    QVector<double> frequencies_hz;
    QVector<double> amplitudes_;
    double bin = 0.0;
};
