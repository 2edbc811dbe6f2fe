// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/link_ending.h"

#include "link/catalogue.h"
#include "link/dcct_thread.h"

#include <QElapsedTimer>
#include <QTimer>

#include <memory>

namespace {
// Ends a link without cutting off its last commands: the OFF commands are queued first, then a
// timer polls the thread and quits it once its queue is worked off. Retired threads stay in a list
// and are deleted by a delayed call; stop_all instead quits them and waits at once.
constexpr int delete_delay_ms = 500;

void quit_once_performed(Dcct_thread *thread)
{
    // The last requests reach the unit however late the thread's ticks come on a busy machine:
    // quit once they are performed, or after the longest they may take.
    auto *poll = new QTimer(thread);
    // With a reply_timeout of 1000 and a period of 100 the poll gives up after 2300 ms.
    const int give_up = 2 * thread->reply_timeout + 3 * thread->period;
    auto waited = std::make_shared<QElapsedTimer>();
    waited->start();
    QObject::connect(poll, &QTimer::timeout, thread, [thread, poll, waited, give_up] {
        if (thread->queue_worked_off() || !thread->isRunning() || waited->elapsed() > give_up) {
            poll->deleteLater();
            thread->quit();
        }
    });
    poll->start(thread->period);
}
} // namespace

void quit_soon(Dcct_thread *thread)
{
    thread->enqueue_command(Command_id::set_print, QStringLiteral("OFF"));
    quit_once_performed(thread);
}

void stop_then_quit(Dcct_thread *thread)
{
    thread->enqueue_command(Command_id::set_acquisition, QStringLiteral("OFF"));
    thread->enqueue_command(Command_id::set_print, QStringLiteral("OFF"));
    quit_once_performed(thread);
}

void Retired_threads::retire(Dcct_thread *thread)
{
    threads.append(thread);
    // The QPointer turns null if the thread is deleted before the delay is up, so it is not
    // deleted twice.
    QTimer::singleShot(delete_delay_ms, context, [this, thread = QPointer<Dcct_thread>(thread)] {
        if (!thread)
            return;
        if (thread->isRunning()) {
            thread->quit();
            QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        } else {
            delete thread.data();
        }
        // Drops the entry just deleted. A thread that was still running stays listed until a later
        // retirement sweeps it.
        threads.removeAll(nullptr);
    });
}

void Retired_threads::stop_all()
{
    for (const QPointer<Dcct_thread> &thread : threads) {
        if (thread) {
            thread->quit();
            thread->wait();
        }
    }
}
