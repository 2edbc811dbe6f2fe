// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// One streaming run at one rate: a real Dcct_thread receiving from the simulator, counted.
struct Stream_figures
{
    int rate_hz = 0;
    double seconds = 0.0;
    qint64 sent = 0; // the last counter received (the stop's ACK follows the last line sent)
    qint64 filed = 0; // samples published in batches
    qint64 gaps = 0;
    qint64 repeats = 0;
    double receiver_cpu_per_second = 0.0;
    double sim_cpu_per_second = 0.0;
    // All the receiving thread does per filed line: socket reads, read_stream, acquire_current
    // and the signals. At low rates the fixed cost of each tick and wake-up dominates it.
    double receiver_ns_per_line = 0.0;
    bool started = false;
};

Stream_figures run_stream(
    const QString &address, const QString &port, qint64 sim_pid, int rate_hz, double seconds);

// A stretch of the simulator's stream at the rate, read with a plain socket.
QByteArray capture_stream(const QString &address, const QString &port, double seconds);
