// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/dcct_thread.h"
#include "tests/link/fake_unit.h"
#include "tests/link/scripted_peer.h"
#include "tests/link/thread_recorder.h"
#include "tests/support/event_waits.h"

#include <QtTest>

#include <memory>

inline const QHostAddress unit_link_address(QStringLiteral("127.0.12.1"));
inline const QByteArrayList greeting
    = {" ", " ", "PRINT:OFF", "PRINT:OFF", "STATUS:?", "STATUS:?", "STATUS:?"};
inline constexpr int wait_ms = Event_wait::ms;

// A Dcct_thread talking to a scripted unit (canned answers) over loopback TCP or a
// pseudo-terminal.
class Unit_link
{
public:
    explicit Unit_link(bool tcp = true) : tcp(tcp) { }

    ~Unit_link()
    {
        if (thread) {
            thread->quit();
            thread->wait();
        }
    }

    void start(int period = 20)
    {
        if (tcp) {
            const quint16 port = peer.listen_tcp(unit_link_address);
            thread = std::make_unique<Dcct_thread>(
                Link_address::ethernet(unit_link_address.toString(), QString::number(port)),
                period);
        } else {
            thread = std::make_unique<Dcct_thread>(Link_address::serial(peer.open_pty()), period);
        }
        thread->reply_timeout = reply_timeout;
        thread->transfer_limits = transfer_limits;
        recorder = std::make_unique<Thread_recorder>(thread.get());
        thread->start();
    }

    bool wait_for_requests(int count)
    {
        return QTest::qWaitFor([&] { return peer.request_count() >= count; }, wait_ms);
    }

    // The queue is drained and the status report it owed is delivered.
    bool wait_for_idle()
    {
        const bool idle = QTest::qWaitFor([&] { return thread->all_performed(); }, wait_ms);
        // The report was posted before the thread counted as idle; deliver it.
        QCoreApplication::processEvents();
        return idle;
    }

    // Connects, greets, and lets the queries queued by the greeting drain.
    bool start_greeted(int period = 20)
    {
        start(period);
        return QTest::qWaitFor([&] { return recorder->greeted(); }, wait_ms) && wait_for_idle();
    }

    QByteArrayList requests_since(int first) const { return peer.requests().mid(first); }

    bool tcp;
    int reply_timeout = 300;
    Transfer_limits transfer_limits;
    Fake_unit unit;
    Scripted_peer peer {unit.script()};
    std::unique_ptr<Dcct_thread> thread;
    std::unique_ptr<Thread_recorder> recorder;
};
