// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <atomic>
#include <thread>

// A stand-in unit that streams as fast as asked, faster than korvex-sim goes: it answers the
// link's greeting and the acquisition requests, and while acquiring with printing on it sends
// sample lines "<counter> 00 1.25" paced by its own clock to the rate set with freq:, in as
// large writes as the socket takes. When the receiver falls behind, TCP holds the lines back:
// the time the socket stayed full is the receiver's, so a run tells which side limited.
class Line_sender
{
public:
    ~Line_sender();
    // Listens on address, port 0; false when that fails.
    bool start(const QString &address);
    quint16 port() const { return listening_port; }
    // Lines written in the last acquisition, and for how long it streamed.
    long long lines_sent() const { return sent; }
    double streaming_seconds() const { return streamed_seconds; }
    // Of that time, how long the socket stayed full: the receiver held the sender back.
    double held_back_seconds() const { return held_seconds; }

private:
    void serve();

    int listener = -1;
    quint16 listening_port = 0;
    std::thread worker;
    std::atomic<bool> stopping {false};
    std::atomic<long long> sent {0};
    std::atomic<double> streamed_seconds {0.0};
    std::atomic<double> held_seconds {0.0};
    double held_total = 0.0; // the worker's own count
};
