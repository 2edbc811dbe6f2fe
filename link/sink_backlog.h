// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <atomic>

// The samples published to one lossless sink and not yet taken by it. The link reads no more of
// the stream while any such sink holds its bound or more: the unit is held back instead.
struct Sink_backlog
{
    explicit Sink_backlog(qint64 bound) : bound(bound) { }
    bool full() const { return samples.load() >= bound; }

    const qint64 bound;
    std::atomic<qint64> samples {0};
};
