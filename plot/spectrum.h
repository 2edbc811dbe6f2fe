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

    // The most readings one spectrum takes: a longer range is cut to its first this many, so
    // that the transform stays a matter of milliseconds on the window's thread.
    static constexpr int most_samples = 1 << 20;

    // Readings that are not numbers (breaks in the line) count as the mean of the others.
    static Spectrum of(QVector<double> readings, double sampling_hz, Window window);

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
