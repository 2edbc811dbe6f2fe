// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/range_statistics.h"

#include <cmath>

Moments Moments::of(
    QCPGraphDataContainer::const_iterator begin, QCPGraphDataContainer::const_iterator end)
{
    Moments moments;
    for (auto it = begin; it != end; ++it) {
        if (!std::isnan(it->value)) {
            moments.sum += it->value;
            ++moments.count;
        }
    }
    if (moments.count == 0)
        return moments;
    const double mean = moments.mean();
    for (auto it = begin; it != end; ++it) {
        if (!std::isnan(it->value)) {
            const double deviation = it->value - mean;
            moments.squared_deviations += deviation * deviation;
        }
    }
    return moments;
}

void Moments::add(const Moments &other)
{
    if (other.count == 0)
        return;
    if (count == 0) {
        *this = other;
        return;
    }
    const double difference = other.mean() - mean();
    const double joined = double(count + other.count);
    squared_deviations += other.squared_deviations
        + difference * difference * (double(count) * double(other.count) / joined);
    sum += other.sum;
    count += other.count;
}

Range_statistics Range_statistics::from(
    const Moments &moments, double min, double min_key, double max, double max_key)
{
    Range_statistics statistics;
    if (moments.count == 0)
        return statistics;
    statistics.count = moments.count;
    statistics.mean = moments.mean();
    const double variance = moments.squared_deviations / double(moments.count);
    statistics.std_dev = std::sqrt(variance);
    statistics.rms = std::sqrt(statistics.mean * statistics.mean + variance);
    statistics.min = min;
    statistics.max = max;
    statistics.min_key = min_key;
    statistics.max_key = max_key;
    return statistics;
}
