// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/dcct_thread.h"
#include "tests/link/sim_process.h"
#include "tests/support/event_waits.h"

#include <QtTest>

#include <memory>

// A row's thread connected to a simulated unit, started as the window's Connect starts it.
class Sim_unit
{
public:
    static constexpr int wait_ms = Event_wait::ms;

    bool start(const QString &address, const QStringList &arguments = {})
    {
        if (!sim.start(QStringList {"--port", "0", "--first-address", address} + arguments)
            || sim.units.isEmpty())
            return false;
        thread = std::make_unique<Dcct_thread>(
            Link_address::ethernet(sim.units.first().address, sim.units.first().port), 20);
        return connect();
    }

    // Connected, greeted, and nothing left in the queue.
    bool connect()
    {
        thread->start();
        return QTest::qWaitFor(
            [&] {
                return thread->is_connected && thread->snapshot().korvex_f_ver != "-"
                    && thread->all_performed();
            },
            wait_ms);
    }

    void disconnect()
    {
        thread->quit();
        thread->wait();
        QCoreApplication::processEvents();
    }

    // Starts an acquisition at 100 Hz as the window does.
    bool acquire()
    {
        thread->enqueue_command(Command_id::set_frequency, QStringLiteral("100"));
        thread->enqueue_command(Command_id::query_status);
        thread->enqueue_command(Command_id::query_frequency);
        thread->enqueue_command(Command_id::set_print, QStringLiteral("ON"));
        thread->enqueue_command(Command_id::set_acquisition, QStringLiteral("ON"));
        return QTest::qWaitFor([&] { return thread->snapshot().acquiring; }, wait_ms);
    }

    bool stop_acquiring()
    {
        thread->enqueue_command(Command_id::set_acquisition, QStringLiteral("OFF"));
        return QTest::qWaitFor([&] { return !thread->snapshot().acquiring; }, wait_ms);
    }

    // The requests the unit received after the first skip.
    QByteArrayList requests_after(int skip) const { return sim.logged_requests().mid(skip); }

    Sim_process sim;
    std::unique_ptr<Dcct_thread> thread;
};
