// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/quit_guard.h"

#include "app/acquisition_control.h"
#include "app/device_table.h"
#include "app/loss_questions.h"
#include "app/remote_rows.h"
#include "link/dcct_thread.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <memory>

Quit_guard::Quit_guard(
    QWidget *window, Device_table &table, Acquisition_control &acquisition, QStatusBar *status_bar)
    : QObject(window), window(window), table(table), acquisition(acquisition),
      status_bar(status_bar)
{ }

bool Quit_guard::may_close()
{
    if (quit_agreed)
        return true;
    QStringList units;
    QList<Row_handle> acquiring;
    for (int r = 0; r < table.row_count(); ++r) {
        Dcct_thread *thread = table.row(r).thread;
        // A remote unit's acquisition is its node's, watched by other viewers too: it goes on.
        if (thread->is_connected && thread->snapshot().acquiring
            && !Remote_rows::is_remote(thread)) {
            units.append(table.name_and_address(r));
            acquiring.append(table.handle(r));
        }
    }
    if (acquiring.isEmpty())
        return true;
    if (!Loss_questions::confirm_quit(window, units))
        return false;
    quit_agreed = true;
    close_when_stopped(acquiring);
    return false;
}

void Quit_guard::close_when_stopped(const QList<Row_handle> &stopping)
{
    QList<QPointer<Dcct_thread>> waited;
    int longest_ms = 0;
    for (const Row_handle &thread : stopping) {
        // The question ran an event loop: a row may have gone meanwhile.
        const int r = table.row_of(thread);
        if (r < 0)
            continue;
        acquisition.stop_acquisition(r);
        waited.append(thread);
        // The stop and its answer, however late a busy machine lets the thread tick.
        longest_ms = qMax(longest_ms, 2 * thread->reply_timeout + 3 * thread->period);
    }
    status_bar->showMessage(tr("Stopping the acquisitions..."));
    auto *poll = new QTimer(this);
    auto waiting = std::make_shared<QElapsedTimer>();
    waiting->start();
    connect(poll, &QTimer::timeout, this, [this, poll, waited, waiting, longest_ms] {
        const bool answered = std::all_of(waited.begin(), waited.end(), [this](const auto &t) {
            const int r = table.row_of_thread(t.data());
            return r < 0 || !t->is_connected || !table.row(r).acquisition->stop_asked();
        });
        if (!answered && waiting->elapsed() < longest_ms)
            return;
        poll->deleteLater();
        window->close();
    });
    poll->start(20);
}
