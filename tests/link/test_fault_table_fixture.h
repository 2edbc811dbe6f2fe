// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/dcct_thread.h"
#include "tests/link/sim_process.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// Everything one link reported, in the order it arrived (queued into the test's thread).
class Link_events : public QObject
{
public:
    struct Event
    {
        enum Kind { connection, status, data, file, start, found_acquiring } kind;
        Dcct_data record; // empty for connection reports and batches
        Connection_code code = Connection_code::closed; // of a connection report
        bool connected = false;
        Sample_batch batch; // the samples of a data event
    };

    explicit Link_events(Dcct_thread *thread);

    QList<Event> events;

    QList<QPair<Connection_code, bool>> connections() const; // without time-outs (code 5)
    bool greeted() const;
    int count(Event::Kind kind) const;
    // Index of the first loss report (a connection report with is_connected false), or -1.
    int first_loss() const;
    // The sample counters of every published buffer, in order.
    QList<qint64> counters() const;
    QList<Dcct_data> files() const;
};

// A running simulator (with its control channel) and one link per unit.
class Fault_link
{
public:
    ~Fault_link() { stop_all(); }

    // Starts korvex-sim with the arguments, over TCP or pseudo-terminals, and a link to every
    // unit with the given reply time-out.
    bool start(const QStringList &sim_arguments, bool tcp, int reply_timeout, int units = 1);
    // A fresh link to the unit, as a reconnection from the viewer makes one.
    void reconnect(int unit = 0);
    void stop_all();

    bool wait_greeted(int unit = 0);
    bool wait_idle(int unit = 0);
    bool start_acquisition(int frequency, int unit = 0);
    bool stop_acquisition(int unit = 0);
    // Waits until the link has published at least count more buffers.
    bool wait_buffers(int more, int unit = 0);
    bool order(int unit, const QByteArray &fault);

    Dcct_thread &thread(int unit = 0) { return *threads.at(size_t(unit)); }
    Link_events &events(int unit = 0) { return *recorders.at(size_t(unit)); }

    Sim_process sim;
    bool tcp = true;
    int reply_timeout = 3000;

private:
    std::vector<std::unique_ptr<Dcct_thread>> threads;
    std::vector<std::unique_ptr<Link_events>> recorders;
};

// Counters run without a gap or repeat; a run may start again at 1 where the unit restarted it.
// Returns an empty text when they do, else what is wrong.
QString counter_faults(
    const QList<qint64> &counters, int restarts_allowed = 0, int single_gaps_allowed = 0);
