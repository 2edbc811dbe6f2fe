// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QPointer>

class Dcct_thread;
class QObject;

// How a unit's link ends: its last requests reach the unit before the thread quits, and the
// thread of a removed row lives on until nothing queued for it can still arrive.

// Printing off, then the thread quits.
void quit_soon(Dcct_thread *thread);
// Acquisition and printing off, then the thread quits: the stop is acknowledged before the link
// ends.
void stop_then_quit(Dcct_thread *thread);

// The threads of removed rows, each deleted a while after it was retired, once it has finished.
class Retired_threads
{
public:
    // context: what the deletions are timed on; it outlives this.
    explicit Retired_threads(QObject *context) : context(context) { }
    void retire(Dcct_thread *thread);
    // Quits every thread not deleted yet and waits for it.
    void stop_all();

private:
    QObject *context;
    QList<QPointer<Dcct_thread>> threads;
};
