// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/link_reconnection.h"

#include "app/button_face.h"
#include "app/unit_row.h"
#include "link/dcct_thread.h"

#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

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
        if (!u.reconnecting)
            u.backoff = Reconnect_backoff(first_ms, longest_ms);
    }
}

void Link_reconnection::add_row(Unit_row &u)
{
    u.backoff = Reconnect_backoff(first_wait_ms, longest_wait_ms);
    u.reconnect_timer = new QTimer(this);
    u.reconnect_timer->setSingleShot(true);
    QObject::connect(
        u.reconnect_timer, &QTimer::timeout, this, [this, thread = u.thread] { attempt(thread); });
}

void Link_reconnection::remove_row(Unit_row &u)
{
    delete u.reconnect_timer;
    u.reconnect_timer = nullptr;
    u.reconnecting = false;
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
    u.reconnecting = true;
    // A start made to resume and not yet confirmed is owed still.
    u.resume_acquisition = (u.plotting && !u.acq_stop_pending) || u.resume_trace;
    u.resume_trace = false;
    u.stop_on_return = false;
    u.fresh_trace = false;
    u.lost_identity = u.unit_name;
    u.lost_at = QDateTime::currentDateTime();
    u.backoff.restart();
    show_reconnecting(r, -1);
    // The run that lost the link is ending; the first attempt waits for its end.
    schedule_attempt(r);
}

void Link_reconnection::schedule_attempt(int r)
{
    Unit_row &u = rows.row(r);
    if (!u.reconnecting || u.thread->isRunning() || u.reconnect_timer->isActive())
        return;
    const int wait = u.backoff.take_wait();
    u.reconnect_timer->start(wait);
    show_reconnecting(r, wait);
}

void Link_reconnection::attempt(Dcct_thread *thread)
{
    const int r = rows.row_of_thread(thread);
    // A run still ending schedules the attempt again when it has ended.
    if (r < 0 || !rows.row(r).reconnecting || thread->isRunning())
        return;
    rows.start_run(r);
    show_reconnecting(r, 0);
}

void Link_reconnection::reconnected(int r)
{
    Unit_row &u = rows.row(r);
    const bool resume = u.resume_acquisition;
    // Back idle, the stop the operator made meanwhile has nothing more to do.
    if (!u.thread->snapshot().acquiring)
        u.stop_on_return = false;
    u.reconnecting = false;
    u.resume_acquisition = false;
    u.reconnect_timer->stop();
    u.backoff.restart();
    status_bar->showMessage(tr("%1: link restored").arg(rows.unit_and_address(r)), 10000);
    set_button_face(u.status_button, tr("Status"), Qt::black);
    rows.describe_row(r);
    emit unit_reconnected(r, resume);
}

void Link_reconnection::cancel_resume(int r)
{
    Unit_row &u = rows.row(r);
    u.resume_acquisition = false;
    u.resume_trace = false;
    u.stop_on_return = true;
    status_bar->showMessage(
        QStringLiteral("%1: acquisition stopped, it is not resumed").arg(rows.unit_and_address(r)),
        10000);
}

void Link_reconnection::stop(int r)
{
    Unit_row &u = rows.row(r);
    u.reconnecting = false;
    u.resume_acquisition = false;
    u.resume_trace = false;
    u.stop_on_return = false;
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
    // Disconnect stays on offer: it stops the attempts.
    set_button_face(u.connect_button, tr("Disconnect"), Qt::blue);
    set_button_face(u.status_button, tr("Reconnecting"), Qt::red);
    u.reconnect_note = reconnecting_text(r, wait_ms);
    rows.describe_row(r);
    status_bar->showMessage(u.reconnect_note);
}
