// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/row_states.h"
#include "link/dcct_data.h"
#include "link/sample_batch.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>

class Device_table;
class Dcct_thread;
class Live_plot;
class QWidget;

// Starts and stops the acquisition of one row or of every row together (slaves first, the
// trigger master once every slave has confirmed its start), takes over an acquisition found at
// connection, and hands the batches of acquiring rows to the plot. The buttons show what the
// units confirmed.
class Acquisition_control : public QObject
{
    Q_OBJECT

public:
    // connect_batches hands a thread's batches to the window (through its bounded mailbox,
    // connect_sink); the returned connection ends the delivery.
    Acquisition_control(Device_table &table, Live_plot &plot, QWidget *window,
        std::function<QMetaObject::Connection(Dcct_thread *)> connect_batches);

    void acquisition_clicked(int r);
    // Asks an acquiring unit to stop, as STOP ACQ does; the row's stop request is spent by the
    // unit's answer.
    void stop_acquisition(int r);
    void start_answered(int r, const Dcct_data &d);
    void stop_answered(int r, const Dcct_data &d);
    void korvex_acquiring(int r, const Dcct_data &d);
    void acquisition_all_clicked();
    // Brings the Acquire All button's face in line with the units.
    void check_all_are_acquiring();
    void plot_batch(int r, const Sample_batch &batch);
    void status_arrived(int r, const Dcct_data &d);
    void connection_changed(int r, bool is_conn);
    void row_removed(int r);
    // The row reaches its unit again after a link lost while the unit acquired: the acquisition
    // is started again (a unit that kept acquiring is taken over instead) and its trace goes on.
    void resume_acquisition(int r);

    bool synchronised_start() const { return synchronised_start_; }
    int master_row() const { return master_row_; }
    QList<int> slave_rows() const { return slave_rows_; }
    bool all_acquiring() const { return all_acquiring_; }

private:
    void request_start(int r);
    void request_stop(int r);
    void start_unit_trace(int r);
    void stop_plotting(int r);
    void begin_trace_as_planned(int r, Reconnection_state::Plan plan);
    // A remote unit's trace begun by its first batch, before the reply or status told of it.
    bool remote_trace_begun(int r) const;
    void begin_remote_trace(int r);
    void end_remote_trace_soon(int r);
    bool others_acquiring(int r) const;
    bool usable(int r, const Dcct_data &record) const;
    // The name of the row's unit, or its address before it has told one.
    QString unit_label(int r) const;
    // Once no slave's start is awaited any more, the master's is sent.
    void start_master_when_slaves_answered();
    void share_time_base();
    void forget_awaited(const Dcct_thread *thread);
    void release_group_if_idle();
    void show_acquisition_all_face();

    Device_table &table;
    Live_plot &plot;
    QWidget *window;
    std::function<QMetaObject::Connection(Dcct_thread *)> connect_batches;

    bool synchronised_start_ = false;
    int master_row_ = -1;
    QList<int> slave_rows_;
    bool all_acquiring_ = false;
    // A synchronised start under way: the slaves whose answer to the start is awaited, and the
    // master that is started after them.
    QList<QPointer<Dcct_thread>> awaited_slaves;
    QPointer<Dcct_thread> waiting_master;
    // The master once its start is sent, and the slaves of that start that wait for its
    // trigger: they share one time base.
    QPointer<Dcct_thread> started_master;
    QList<QPointer<Dcct_thread>> armed_slaves;
};
