// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/acquisition_control.h"

#include "app/button_face.h"
#include "app/critical_box.h"
#include "app/device_table.h"
#include "app/remote_rows.h"
#include "dialogs/unit_text.h"
#include "link/dcct_thread.h"
#include "plot/live_plot.h"

#include <QDateTime>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

Acquisition_control::Acquisition_control(Device_table &table, Live_plot &plot, QWidget *window,
    std::function<QMetaObject::Connection(Dcct_thread *)> connect_batches)
    : QObject(window), table(table), plot(plot), window(window),
      connect_batches(std::move(connect_batches))
{ }

QString Acquisition_control::unit_label(int r) const
{
    // Two units may carry one factory name: the address tells them apart.
    const Dcct_thread *thread = table.row(r).thread;
    const QString name = thread->snapshot().korvex_name;
    const QString address = thread->address.text();
    if (!name.isEmpty() && name != QLatin1String("-") && name != address)
        return QStringLiteral("%1 (%2)").arg(Unit_text::shown(name), address);
    return address;
}

void Acquisition_control::acquisition_clicked(int r)
{
    Unit_row &u = table.row(r);
    if (u.reconnection->resumes()) {
        // STOP ACQ while the link is down: the acquisition is not started again when the unit
        // answers, and stopped if it kept on.
        table.cancel_resume(r);
        check_all_are_acquiring();
        return;
    }
    if (!u.thread->is_connected) {
        show_critical(window, tr("Connection Error"), tr("Connect to KORVEX first"));
        return;
    }
    // A request on its way is answered before another one is made.
    if (u.acquisition->awaits_answer())
        return;
    if (u.thread->snapshot().acquiring)
        request_stop(r);
    else
        request_start(r);
}

void Acquisition_control::stop_acquisition(int r)
{
    const Unit_row &u = table.row(r);
    if (u.thread->is_connected && !u.acquisition->stop_asked() && u.thread->snapshot().acquiring)
        request_stop(r);
}

void Acquisition_control::request_stop(int r)
{
    // The button keeps STOP ACQ until the unit has confirmed the stop (stop_answered);
    // the batches published up to the stop are drawn until then.
    Unit_row &u = table.row(r);
    u.acquisition.edit().ask_stop();
    u.thread->enqueue_command(Command_id::set_acquisition, QStringLiteral("OFF"));
}

void Acquisition_control::request_start(int r)
{
    Unit_row &u = table.row(r);
    u.acquisition.edit().ask_start();
    u.thread->status_polling = false;
    if (!u.data_connection)
        u.data_connection = connect_batches(u.thread);
    u.thread->enqueue_command(Command_id::query_frequency);
    u.thread->enqueue_command(Command_id::set_print, QStringLiteral("ON"));
    u.thread->enqueue_command(Command_id::set_acquisition, QStringLiteral("ON"));
}

void Acquisition_control::start_answered(int r, const Dcct_data &d)
{
    Unit_row &u = table.row(r);
    u.acquisition.edit().start_answered();
    // The master waits for every slave's answer, confirmed or not: a slave that did not start
    // is reported on its own and keeps none of the others waiting.
    forget_awaited(u.thread);
    if (d.acquiring) {
        // A node's first batches may come ahead of its reply; they began the trace already.
        if (!remote_trace_begun(r))
            start_unit_trace(r);
        table.show_face(r);
        if (u.thread == started_master)
            share_time_base();
        start_master_when_slaves_answered();
        check_all_are_acquiring();
        return;
    }
    table.reconnection().drop_go_on(r);
    table.show_face(r);
    u.thread->status_polling = true;
    const QString label = unit_label(r);
    start_master_when_slaves_answered();
    check_all_are_acquiring();
    // A node that did not start its unit said why in its reply, in a box of its own.
    if (Remote_rows::is_remote(u.thread))
        return;
    show_critical(window, tr("Acquisition Error"),
        QStringLiteral("%1 did not start acquiring.\nCheck SD-Card if you are saving data on it")
            .arg(label));
}

void Acquisition_control::stop_answered(int r, const Dcct_data &d)
{
    Unit_row &u = table.row(r);
    const bool asked = u.acquisition->stop_asked();
    u.acquisition.edit().stop_answered();
    if (!d.acquiring) {
        // Every batch the thread published before the stop is queued ahead of this answer; a
        // node's last batches may follow its reply, and end the trace themselves.
        if (remote_trace_begun(r))
            end_remote_trace_soon(r);
        else
            stop_plotting(r);
        table.show_face(r);
        u.thread->status_polling = true;
        check_all_are_acquiring();
        release_group_if_idle();
        return;
    }
    if (!asked || Remote_rows::is_remote(u.thread))
        return;
    show_critical(window, tr("Acquisition Error"),
        QStringLiteral("%1 did not confirm the stop and may still be acquiring.\n"
                       "Press STOP ACQ to stop it again.")
            .arg(unit_label(r)));
}

void Acquisition_control::korvex_acquiring(int r, const Dcct_data &d)
{
    Unit_row &u = table.row(r);
    const Reconnection_state::Plan plan = table.reconnection().take_plan(r);
    if (plan == Reconnection_state::Plan::stop_it) {
        // The operator stopped it while the link was down: it is stopped, not taken over.
        table.show_text_cells(r, d.dcct_des, d.korvex_name);
        request_stop(r);
        check_all_are_acquiring();
        return;
    }
    const Dcct_data record = u.thread->snapshot();
    // A remote unit's first batches may come ahead of the status that told of its start: they
    // began the trace already.
    if (!remote_trace_begun(r))
        begin_trace_as_planned(r, plan);
    table.show_text_cells(r, d.dcct_des, d.korvex_name);
    if (!u.data_connection)
        u.data_connection = connect_batches(u.thread);
    if (!d.print_on)
        u.thread->enqueue_command(Command_id::set_print, QStringLiteral("ON"));
    table.show_face(r);
    check_all_are_acquiring();
}

void Acquisition_control::begin_trace_as_planned(int r, Reconnection_state::Plan plan)
{
    Unit_row &u = table.row(r);
    const Dcct_data record = u.thread->snapshot();
    switch (plan) {
    case Reconnection_state::Plan::fresh:
        // Another unit than the one lost: its acquisition is a trace of its own.
        plot.start_unit_trace(u.graphs, record.korvex_name, record.acq_type, others_acquiring(r));
        break;
    case Reconnection_state::Plan::go_on:
        // It kept acquiring while the link was down: the trace goes on, whatever acquisition.
        plot.resume_unit_trace(u.graphs, record.korvex_name, record.acq_type);
        break;
    case Reconnection_state::Plan::as_found:
    case Reconnection_state::Plan::stop_it:
        plot.take_over_unit_trace(
            u.graphs, record.korvex_name, record.acq_type, others_acquiring(r));
        break;
    }
    u.acquisition.edit().draw();
}

bool Acquisition_control::others_acquiring(int r) const
{
    for (int j = 0; j < table.row_count(); ++j)
        if (j != r && table.row(j).thread->snapshot().acquiring)
            return true;
    return false;
}

void Acquisition_control::start_unit_trace(int r)
{
    Unit_row &u = table.row(r);
    const Dcct_data record = u.thread->snapshot();
    if (table.reconnection().take_go_on(r)) {
        // Resumed after a lost link: the trace goes on where it was, on the same time axis.
        plot.resume_unit_trace(u.graphs, record.korvex_name, record.acq_type);
        u.acquisition.edit().draw();
        return;
    }
    plot.start_unit_trace(u.graphs, record.korvex_name, record.acq_type, others_acquiring(r));
    u.acquisition.edit().draw();
}

void Acquisition_control::plot_batch(int r, const Sample_batch &batch)
{
    Unit_row &u = table.row(r);
    const bool remote = Remote_rows::is_remote(u.thread);
    // A remote unit's batches come only while it acquires, whoever started it, and may come
    // ahead of the reply or the status that tells of the start: the first begins the trace.
    if (remote && !u.acquisition->drawing() && !batch.isEmpty() && u.thread->is_connected)
        begin_remote_trace(r);
    if (!u.acquisition->drawing())
        return; // a batch still queued from an acquisition that is over
    plot.append_batch(u.graphs, batch);
    // An end told because the link went is the loss's: the trace may go on when it returns.
    if (remote && batch.acquisition_ended && !batch.link_lost) {
        u.acquisition.edit().stop_drawing();
        table.show_face(r);
    }
}

bool Acquisition_control::remote_trace_begun(int r) const
{
    const Unit_row &u = table.row(r);
    return Remote_rows::is_remote(u.thread) && u.acquisition->drawing();
}

void Acquisition_control::begin_remote_trace(int r)
{
    Unit_row &u = table.row(r);
    if (u.acquisition->start_asked()) {
        start_unit_trace(r);
        return;
    }
    // Started by another viewer, or found going on after a lost link: what the status will
    // tell is done now; the plan stays for the status, which then only shows it.
    Reconnection_state::Plan plan = Reconnection_state::Plan::as_found;
    if (u.reconnection->plan() == Reconnection_state::Plan::fresh
        || u.reconnection->plan() == Reconnection_state::Plan::go_on)
        plan = u.reconnection->plan();
    begin_trace_as_planned(r, plan);
    table.show_face(r);
}

void Acquisition_control::end_remote_trace_soon(int r)
{
    // The node's last batch ends the trace; should it never come (the broker dropped it), the
    // trace ends a reply time-out after the confirmed stop.
    Dcct_thread *thread = table.row(r).thread;
    QTimer::singleShot(thread->reply_timeout, this, [this, handle = QPointer<Dcct_thread>(thread)] {
        const int row = table.row_of_thread(handle);
        if (row < 0 || handle->snapshot().acquiring || table.row(row).acquisition->awaits_answer())
            return;
        if (table.row(row).acquisition->drawing()) {
            table.row(row).acquisition.edit().stop_drawing();
            table.show_face(row);
        }
    });
}

void Acquisition_control::stop_plotting(int r)
{
    Unit_row &u = table.row(r);
    u.acquisition.edit().stop_drawing();
    // A remote unit may be started by another viewer at any time: its batches keep coming to
    // the plot while the link is up, so that none of a start seen in the status is missed.
    if (Remote_rows::is_remote(u.thread) && u.thread->is_connected)
        return;
    QObject::disconnect(u.data_connection);
    u.data_connection = {};
}

void Acquisition_control::status_arrived(int, const Dcct_data &)
{
    check_all_are_acquiring();
    release_group_if_idle();
}

void Acquisition_control::connection_changed(int r, bool is_conn)
{
    if (is_conn && Remote_rows::is_remote(table.row(r).thread) && !table.row(r).data_connection)
        table.row(r).data_connection = connect_batches(table.row(r).thread);
    if (!is_conn) {
        Unit_row &u = table.row(r);
        u.acquisition.edit().link_gone();
        if (u.data_connection || u.acquisition->drawing())
            stop_plotting(r);
        QObject::disconnect(u.data_connection);
        u.data_connection = {};
        // An acquisition to be resumed still shows STOP ACQ: pressing it cancels the resume.
        table.show_face(r);
        forget_awaited(u.thread);
        start_master_when_slaves_answered();
    }
    check_all_are_acquiring();
    release_group_if_idle();
}

bool Acquisition_control::usable(int r, const Dcct_data &record) const
{
    const Dcct_thread *thread = table.row(r).thread;
    return thread->is_connected && !record.error && Remote_rows::may_command(thread);
}

void Acquisition_control::acquisition_all_clicked()
{
    check_all_are_acquiring();
    if (all_acquiring_) {
        // Stops only what acquires: a unit that has stopped already is never started again.
        // A unit whose link is down is not started again either, and is stopped if it comes
        // back acquiring.
        for (int r = 0; r < table.row_count(); ++r) {
            Unit_row &u = table.row(r);
            if (u.reconnection->seeking()) {
                table.cancel_resume(r);
            } else if (u.thread->is_connected && !u.acquisition->stop_asked()
                && u.thread->snapshot().acquiring) {
                request_stop(r);
            }
        }
        check_all_are_acquiring();
        return;
    }
    master_row_ = -1;
    slave_rows_.clear();
    QList<Dcct_data> records;
    for (int r = 0; r < table.row_count(); ++r)
        records.append(table.row(r).thread->snapshot());
    for (int r = 0; r < table.row_count() && master_row_ < 0; ++r)
        if (usable(r, records[r]) && records[r].trigger_out)
            master_row_ = r;
    if (master_row_ < 0) {
        show_critical(window, tr("Critical Error"),
            tr("None of KORVEX have Trigger output (i.e. is a Master)"));
        return;
    }
    for (int r = 0; r < table.row_count(); ++r)
        if (r != master_row_ && usable(r, records[r]))
            slave_rows_.append(r);
    synchronised_start_ = true;
    // Starts only what does not acquire and has no start on its way: a unit that acquires
    // already is never stopped.
    auto idle = [&](int r) {
        const Unit_row &u = table.row(r);
        return !records[r].acquiring && !u.acquisition->awaits_answer();
    };
    armed_slaves.clear();
    started_master = nullptr;
    for (int slave : slave_rows_) {
        if (!idle(slave))
            continue;
        awaited_slaves.append(table.row(slave).thread);
        if (records[slave].trigger_in)
            armed_slaves.append(table.row(slave).thread);
        request_start(slave);
    }
    // The slaves must be waiting for the trigger before the master pulls it.
    if (idle(master_row_))
        waiting_master = table.row(master_row_).thread;
    start_master_when_slaves_answered();
}

void Acquisition_control::forget_awaited(const Dcct_thread *thread)
{
    awaited_slaves.removeAll(QPointer<Dcct_thread>());
    for (int i = awaited_slaves.size() - 1; i >= 0; --i)
        if (awaited_slaves[i] == thread || table.row_of_thread(awaited_slaves[i]) < 0)
            awaited_slaves.removeAt(i);
    if (waiting_master == thread)
        waiting_master = nullptr;
}

void Acquisition_control::start_master_when_slaves_answered()
{
    forget_awaited(nullptr);
    if (!awaited_slaves.isEmpty() || !waiting_master)
        return;
    Dcct_thread *master = waiting_master;
    waiting_master = nullptr;
    const int r = table.row_of_thread(master);
    if (r < 0 || !master->is_connected)
        return;
    const Unit_row &u = table.row(r);
    if (!u.acquisition->awaits_answer() && !master->snapshot().acquiring) {
        started_master = master;
        request_start(r);
    }
}

void Acquisition_control::share_time_base()
{
    // The slaves waiting for the trigger started when the master did: all are drawn from the
    // moment the master confirmed, and the links time their later samples from it too.
    const double base = QDateTime::currentMSecsSinceEpoch() / 1000.0;
    QList<QPointer<Dcct_thread>> group = armed_slaves;
    group.append(started_master);
    armed_slaves.clear();
    started_master = nullptr;
    for (const QPointer<Dcct_thread> &thread : group) {
        const int r = table.row_of_thread(thread);
        if (r < 0 || !table.row(r).acquisition->drawing())
            continue;
        table.row(r).graphs.shared_base = base;
        thread->set_time_base(base);
    }
}

void Acquisition_control::check_all_are_acquiring()
{
    // STOP ALL while every connected, error-free unit acquires; Acquire All otherwise. A unit
    // counts as its row shows it: a start or stop the window has not had the answer to yet
    // leaves its row, and so the group, as it was.
    bool any = false;
    bool all = true;
    for (int r = 0; r < table.row_count(); ++r) {
        const Unit_row &u = table.row(r);
        if (u.reconnection->resumes()) {
            // Its acquisition is to go on once the link is back: it counts as acquiring.
            any = true;
            continue;
        }
        const Dcct_data record = u.thread->snapshot();
        if (!usable(r, record))
            continue;
        any = true;
        const bool shown_acquiring
            = u.acquisition->stop_asked() || (record.acquiring && !u.acquisition->start_asked());
        all = all && shown_acquiring;
    }
    all_acquiring_ = any && all;
    show_acquisition_all_face();
}

void Acquisition_control::show_acquisition_all_face()
{
    // The button goes when rows are removed down to one.
    if (QPushButton *button = table.acquisition_all_button()) {
        if (all_acquiring_)
            set_button_face(button, tr("STOP ALL"), Qt::blue);
        else
            set_button_face(button, tr("Acquire All"), Qt::black);
    }
}

void Acquisition_control::release_group_if_idle()
{
    if (!synchronised_start_ || !awaited_slaves.isEmpty() || waiting_master)
        return;
    QList<int> group = slave_rows_;
    group.append(master_row_);
    for (int r : group) {
        if (r < 0 || r >= table.row_count())
            continue;
        const Unit_row &u = table.row(r);
        if (u.acquisition->start_asked() || u.thread->snapshot().acquiring)
            return;
    }
    // None of the group acquires any more: rows may be removed again.
    synchronised_start_ = false;
}

void Acquisition_control::row_removed(int r)
{
    if (master_row_ == r)
        master_row_ = -1;
    else if (master_row_ > r)
        --master_row_;
    QList<int> shifted;
    for (int slave : slave_rows_)
        if (slave != r)
            shifted.append(slave > r ? slave - 1 : slave);
    slave_rows_ = shifted;
    forget_awaited(nullptr);
    start_master_when_slaves_answered();
    check_all_are_acquiring();
}

void Acquisition_control::resume_acquisition(int r)
{
    const Unit_row &u = table.row(r);
    table.reconnection().resume_on_start(r);
    // A unit that kept acquiring is taken over by korvex_acquiring, whose report follows.
    if (u.thread->snapshot().acquiring)
        return;
    request_start(r);
}
