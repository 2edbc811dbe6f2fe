// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/link_reconnection.h"

#include "app/unit_row.h"
#include "link/dcct_thread.h"

#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

// Runs the retries of a lost link as a loop: begin marks the row, schedule_attempt arms its
// single-shot timer, attempt starts a run through Reconnection_rows, and the end of a failed run
// leads back to schedule_attempt. reconnected and stop leave the loop. The state of the loop is
// kept in Unit_row, so add_row must have given the row its timer before any of this is called.
Link_reconnection::Link_reconnection(
    Reconnection_rows &rows, QWidget *window, QStatusBar *status_bar)
    : rows(rows), window(window), status_bar(status_bar)
{ }

void Link_reconnection::set_waits(int first_ms, int longest_ms)
{
    first_wait_ms = first_ms;
    longest_wait_ms = longest_ms;
    for (int r = 0; r < rows.row_count(); ++r) {
        Unit_row &u = rows.row(r);
        if (!u.reconnection->seeking())
            u.backoff = Reconnect_backoff(first_ms, longest_ms);
    }
}

void Link_reconnection::add_row(Unit_row &u)
{
    u.backoff = Reconnect_backoff(first_wait_ms, longest_wait_ms);
    u.reconnect_timer = new QTimer(this);
    u.reconnect_timer->setSingleShot(true);
    // The timer holds the thread, not the row's index: the index can shift while it waits, so
    // attempt looks it up afresh.
    QObject::connect(
        u.reconnect_timer, &QTimer::timeout, this, [this, thread = u.thread] { attempt(thread); });
}

void Link_reconnection::remove_row(Unit_row &u)
{
    delete u.reconnect_timer;
    u.reconnect_timer = nullptr;
    u.reconnection.edit().stop();
}

void Link_reconnection::show_loss_box(int r, const QString &what)
{
    Unit_row &u = rows.row(r);
    const QString text = QStringLiteral("%1: %2").arg(rows.unit_and_address(r), what);
    if (u.loss_box) {
        u.loss_box->setText(text);
        u.loss_box->raise();
        return;
    }
    auto *box = new QMessageBox(
        QMessageBox::Critical, tr("Critical Error"), text, QMessageBox::Ok, window);
    box->setTextFormat(Qt::PlainText);
    box->setWindowModality(Qt::NonModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    u.loss_box = box;
    box->show();
}

void Link_reconnection::begin(int r)
{
    Unit_row &u = rows.row(r);
    u.reconnection.edit().lost(
        u.unit_name, u.acquisition->drawing() && !u.acquisition->stop_asked());
    u.lost_at = QDateTime::currentDateTime();
    u.backoff.restart();
    show_reconnecting(r, -1);
    // The run that lost the link is ending; the first attempt waits for its end.
    schedule_attempt(r);
}

void Link_reconnection::schedule_attempt(int r)
{
    Unit_row &u = rows.row(r);
    if (!u.reconnection->seeking() || u.thread->isRunning() || u.reconnect_timer->isActive())
        return;
    const int wait = u.backoff.take_wait();
    u.reconnect_timer->start(wait);
    show_reconnecting(r, wait);
}

void Link_reconnection::attempt(Dcct_thread *thread)
{
    const int r = rows.row_of_thread(thread);
    // A run still ending schedules the attempt again when it has ended.
    if (r < 0 || !rows.row(r).reconnection->seeking() || thread->isRunning())
        return;
    rows.start_run(r);
    show_reconnecting(r, 0);
}

void Link_reconnection::reconnected(int r)
{
    Unit_row &u = rows.row(r);
    const bool resume = u.reconnection.edit().answered(u.thread->snapshot().acquiring);
    u.reconnect_timer->stop();
    u.backoff.restart();
    status_bar->showMessage(tr("%1: link restored").arg(rows.unit_and_address(r)), 10000);
    rows.show_face(r);
    emit unit_reconnected(r, resume);
}

void Link_reconnection::cancel_resume(int r)
{
    rows.row(r).reconnection.edit().cancel_resume();
    status_bar->showMessage(
        QStringLiteral("%1: acquisition stopped, it is not resumed").arg(rows.unit_and_address(r)),
        10000);
}

void Link_reconnection::stop(int r)
{
    Unit_row &u = rows.row(r);
    u.reconnection.edit().stop();
    u.reconnect_timer->stop();
    u.backoff.restart();
    status_bar->showMessage(tr("%1: no longer reconnecting").arg(rows.unit_and_address(r)), 10000);
}

QString Link_reconnection::reconnecting_text(int r, int wait_ms)
{
    const Unit_row &u = rows.row(r);
    const QString lost
        = tr("%1: link lost at %2")
              .arg(rows.unit_and_address(r), u.lost_at.toString(QStringLiteral("HH:mm:ss")));
    if (wait_ms < 0)
        return lost + tr(", reconnecting");
    if (wait_ms == 0)
        return lost + tr(", reconnecting (attempt %1)").arg(u.backoff.attempts());
    return lost
        + tr(", next attempt in %1 s (attempt %2)")
              .arg(QString::number(wait_ms / 1000.0, 'g', 3))
              .arg(u.backoff.attempts());
}

void Link_reconnection::show_reconnecting(int r, int wait_ms)
{
    Unit_row &u = rows.row(r);
    u.reconnect_note = reconnecting_text(r, wait_ms);
    rows.show_face(r);
    status_bar->showMessage(u.reconnect_note);
}

void Link_reconnection::another_unit_answers(int r)
{
    rows.row(r).reconnection.edit().another_unit_answers();
}

void Link_reconnection::resume_on_start(int r)
{
    rows.row(r).reconnection.edit().resume_on_start();
}

bool Link_reconnection::take_go_on(int r)
{
    return rows.row(r).reconnection.edit().take_go_on();
}

void Link_reconnection::drop_go_on(int r)
{
    rows.row(r).reconnection.edit().drop_go_on();
}

Reconnection_state::Plan Link_reconnection::take_plan(int r)
{
    return rows.row(r).reconnection.edit().take_plan();
}
