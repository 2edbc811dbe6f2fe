// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <qcustomplot.h>

#include <QtGlobal>

// The count, sum and sum of squared deviations from the mean of a run of readings. Two runs
// join without visiting their readings again, and the deviations are taken from each run's own
// mean, so that a reading far from zero with little noise keeps its standard deviation.
struct Moments
{
    qint64 count = 0;
    double sum = 0.0;
    double squared_deviations = 0.0;

    // Readings that are not a number (breaks in the line) are left out.
    static Moments of(
        QCPGraphDataContainer::const_iterator begin, QCPGraphDataContainer::const_iterator end);
    void add(const Moments &other);
    double mean() const { return sum / double(count); }
};

// What the readout says about the readings of one trace over a stretch of time.
struct Range_statistics
{
    qint64 count = 0;
    double mean = 0.0;
    double rms = 0.0;
    // Of the readings themselves (divided by the count, not by one less).
    double std_dev = 0.0;
    double min = 0.0;
    double max = 0.0;
    double min_key = 0.0;
    double max_key = 0.0;

    double peak_to_peak() const { return max - min; }
    // Over the readings of a finished pass; count 0 leaves the rest at zero.
    static Range_statistics from(
        const Moments &moments, double min, double min_key, double max, double max_key);
};

class QCPGraph;
class QCustomPlot;

// The statistics of a graph's readings with keys from from_key to to_key, both included: from
// the summary where the graph keeps one, else from a pass over the points.
Range_statistics statistics_of(const QCPGraph *graph, double from_key, double to_key);

// The sample whose key lies nearest to key (the earlier of two as near), as it was taken: no
// value is interpolated between samples.
struct Nearest_sample
{
    bool found = false;
    double key = 0.0;
    double value = 0.0;
};
Nearest_sample nearest_sample(const QCPGraph *graph, double key);

// The traces the readout measures: those drawn and named in the legend, in the plot's order.
QList<QCPGraph *> measured_traces(const QCustomPlot *plot);
