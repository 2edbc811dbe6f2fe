// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/spectrum.h"

#include <QCoreApplication>
#include <QMutex>

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {
double window_weight(Spectrum::Window window, int i, int n)
{
    // Periodic: a sine whose whole number of cycles fills the range lands on one bin exactly.
    const double x = 2.0 * M_PI * double(i) / double(n);
    switch (window) {
    case Spectrum::Window::hann:
        return 0.5 - 0.5 * std::cos(x);
    case Spectrum::Window::flat_top:
        // Five cosine terms: a sine between two bins loses about a thousandth of its height,
        // where the Hann window loses up to 15 %.
        return 0.21557895 - 0.41663158 * std::cos(x) + 0.277263158 * std::cos(2 * x)
            - 0.083578947 * std::cos(3 * x) + 0.006947368 * std::cos(4 * x);
    case Spectrum::Window::rectangular:
        break;
    }
    return 1.0;
}

struct Fftw_free
{
    void operator()(void *memory) const { fftw_free(memory); }
};

// Only the transform itself may run on several threads at once; making and destroying plans
// may not.
QMutex &planner_lock()
{
    static QMutex lock;
    return lock;
}
} // namespace

QString Spectrum::window_name(Window window)
{
    switch (window) {
    case Window::hann:
        return QCoreApplication::translate("MainWindow", "Hann");
    case Window::flat_top:
        return QCoreApplication::translate("MainWindow", "Flat top");
    case Window::rectangular:
        return QCoreApplication::translate("MainWindow", "Rectangular");
    }
    return {};
}

Spectrum Spectrum::of(QVector<double> readings, double sampling_hz, Window window)
{
    Spectrum spectrum;
    if (readings.size() > most_samples)
        readings.resize(most_samples);
    const int n = readings.size();
    if (n < 2 || !(sampling_hz > 0.0))
        return spectrum;
    double sum = 0.0;
    int finite = 0;
    for (double value : qAsConst(readings))
        if (!std::isnan(value)) {
            sum += value;
            ++finite;
        }
    const double mean = finite > 0 ? sum / finite : 0.0;
    std::unique_ptr<double[], Fftw_free> in(fftw_alloc_real(size_t(n)));
    const int bins = n / 2 + 1;
    std::unique_ptr<fftw_complex[], Fftw_free> out(fftw_alloc_complex(size_t(bins)));
    double gain = 0.0;
    for (int i = 0; i < n; ++i) {
        const double w = window_weight(window, i, n);
        gain += w;
        in[size_t(i)] = w * (std::isnan(readings[i]) ? mean : readings[i]);
    }
    // Estimated, not measured: a plan of its own for every length, made in microseconds.
    fftw_plan plan = nullptr;
    {
        const QMutexLocker locked(&planner_lock());
        plan = fftw_plan_dft_r2c_1d(n, in.get(), out.get(), FFTW_ESTIMATE);
    }
    fftw_execute(plan);
    {
        const QMutexLocker locked(&planner_lock());
        fftw_destroy_plan(plan);
    }
    spectrum.bin = sampling_hz / n;
    spectrum.frequencies_hz.resize(bins);
    spectrum.amplitudes_.resize(bins);
    for (int k = 0; k < bins; ++k) {
        const double magnitude = std::hypot(out[size_t(k)][0], out[size_t(k)][1]) / gain;
        // One side holds both halves of every frequency but 0 and, for even n, the highest.
        const bool single = k == 0 || (n % 2 == 0 && k == n / 2);
        spectrum.frequencies_hz[k] = k * spectrum.bin;
        spectrum.amplitudes_[k] = single ? magnitude : 2.0 * magnitude;
    }
    return spectrum;
}

double Spectrum::sampling_hz_of_times(const QVector<double> &keys)
{
    if (keys.size() < 2)
        return 0.0;
    QVector<double> steps(keys.size() - 1);
    for (int i = 1; i < keys.size(); ++i)
        steps[i - 1] = keys[i] - keys[i - 1];
    QVector<double> sorted = steps;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const double median = sorted[sorted.size() / 2];
    double sum = 0.0;
    int taken = 0;
    for (double s : qAsConst(steps))
        if (s <= 1.5 * median) {
            sum += s;
            ++taken;
        }
    const double step = taken > 0 ? sum / taken : 0.0;
    return step > 0.0 ? 1.0 / step : 0.0;
}

int Spectrum::bin_nearest(double hz) const
{
    if (amplitudes_.isEmpty() || !(bin > 0.0))
        return -1;
    return qBound(0, int(std::lround(hz / bin)), amplitudes_.size() - 1);
}
