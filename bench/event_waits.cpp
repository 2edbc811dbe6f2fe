// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/event_waits.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

// Both waits run a local event loop, so timers and queued signals are still delivered until a
// timer quits it.
void run_events_for(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool wait_for(const std::function<bool()> &done, int timeout_ms)
{
    QEventLoop loop;
    QTimer poll;
    QElapsedTimer waited;
    waited.start();
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || waited.elapsed() >= timeout_ms)
            loop.quit();
    });
    poll.start(20);
    // A condition that already holds returns at once, without waiting for the first 20 ms poll.
    if (!done())
        loop.exec();
    return done();
}
