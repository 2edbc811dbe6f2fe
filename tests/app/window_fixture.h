// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tests/app/window_driver.h"
#include "tests/link/sim_process.h"
#include "tests/support/event_waits.h"

#include <QSettings>
#include <QtTest>

// The main window of a window test, shown, with the steps the tests take on it named: a
// simulated unit started over TCP or a pseudo-terminal, its row added and connected, its
// greeting worked off, an acquisition started. It is the window itself, so window_driver's
// readers (button, cell_text, open_boxes...) take it as they take any main window.
class Window_fixture : public MainWindow
{
public:
    Window_fixture() { show(); }

    // Exposed on the screen, for a test that paints the window or reads its geometry.
    bool exposed() { return QTest::qWaitForWindowExposed(this, Event_wait::ms); }

    // Lost links tried again (reconnection on, the default) with short waits: the doubling and
    // its bound stay, the tests stay short. No row connects at start.
    static void short_reconnection_waits()
    {
        QSettings store(QStringLiteral("Halvorn"), QStringLiteral("KORVEX Viewer"));
        store.remove(QStringLiteral("connectUnitsAtStart"));
        store.remove(QStringLiteral("reconnectLostLinks"));
        store.setValue(QStringLiteral("reconnectFirstDelayMs"), 50);
        store.setValue(QStringLiteral("reconnectLongestDelayMs"), 400);
    }

    // Starts a simulated unit on a pseudo-terminal (serial) or on a free TCP port, with more
    // arguments of the test's own.
    static bool start_sim(Sim_process &sim, bool serial, const QStringList &more = {})
    {
        const QStringList link = serial
            ? QStringList {QStringLiteral("--serial"), QStringLiteral("--serial-link"),
                sim.temporary_path(QStringLiteral("pty-"))}
            : QStringList {QStringLiteral("--port"), QStringLiteral("0")};
        return sim.start(more + link);
    }

    // Add New, answered with a simulated unit: its pseudo-terminal's link when it is served on
    // one, else its address and TCP port. Returns the new row.
    int add_unit(const Sim_process &sim, int unit = 0)
    {
        const Sim_process::Unit &u = sim.units[unit];
        if (!u.link.isEmpty())
            return window_driver::add_row(*this, {true, u.link});
        return window_driver::add_row(*this, {false, u.address}, u.port);
    }

    // A simulated unit's row added and connected (Connect shows Disconnect); -1 when it did not.
    int add_connected(const Sim_process &sim, int unit = 0)
    {
        const int row = add_unit(sim, unit);
        return window_driver::connect_row(*this, row) ? row : -1;
    }

    // The greeting is over: the unit's name is in the row, and everything the thread was asked
    // to do has been done and reported.
    bool settled(int row)
    {
        Dcct_thread *thread = dcct_threads().at(row);
        return QTest::qWaitFor(
            [&] {
                const QString name = window_driver::cell_text(*this, row, Column::name);
                return !name.isEmpty() && name != QLatin1String("-") && thread->all_performed();
            },
            Event_wait::ms);
    }

    // A simulated unit's row added, connected and settled; -1 when one of them failed.
    int add_settled(const Sim_process &sim, int unit = 0)
    {
        const int row = add_connected(sim, unit);
        return row >= 0 && settled(row) ? row : -1;
    }

    // Sets the unit's sampling frequency (a faster stream than the data-log default keeps a
    // test short) and waits until the unit has taken it.
    bool set_frequency(int row, const QString &hertz)
    {
        Dcct_thread *thread = dcct_threads().at(row);
        thread->enqueue_command(Command_id::set_frequency, hertz);
        return QTest::qWaitFor([&] { return thread->all_performed(); }, Event_wait::ms);
    }

    // Acquire pressed; true once the row shows the start the unit confirmed (STOP ACQ).
    bool acquire(int row)
    {
        window_driver::button(*this, row, Column::acquisition)->click();
        return QTest::qWaitFor(
            [&] {
                return window_driver::button(*this, row, Column::acquisition)->text()
                    == QLatin1String("STOP ACQ");
            },
            Event_wait::ms);
    }
};
