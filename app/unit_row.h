// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/link_address.h"
#include "link/reconnect_backoff.h"
#include "plot/live_plot.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QPointer>

class Dcct_thread;
class Dialog_status;
class Monitor;
class QMessageBox;
class QPushButton;
class QTimer;

// Everything one row of the device table owns: its buttons, its device thread, its dialogs and
// its traces, so that a row is added and removed in one place.
struct Unit_row
{
    QPushButton *ip_com_button = nullptr;
    QPushButton *connect_button = nullptr;
    QPushButton *configure_button = nullptr;
    QPushButton *status_button = nullptr;
    QPushButton *acquisition_button = nullptr;
    QPushButton *monitor_button = nullptr;
    QPushButton *cancel_button = nullptr;
    Dcct_thread *thread = nullptr;
    Monitor *monitor_dialog = nullptr;
    Dialog_status *status_dialog = nullptr;
    Unit_graphs graphs;

    // The thread's batches to the plot, through the window's mailbox (connect_batches), from a
    // start until the stop is done.
    QMetaObject::Connection data_connection;
    // Batches are drawn: set at a start, cleared once the stop is done or the link is gone.
    // Batches still queued from before are ignored by it.
    bool plotting = false;
    // STOP ACQ was pressed and the unit has not answered the stop yet.
    bool acq_stop_pending = false;
    // Acquire was pressed and the unit has not answered the start yet.
    bool acq_start_pending = false;

    QMetaObject::Connection monitor_data_connection;
    QMetaObject::Connection monitor_finished_connection;

    // The row takes what its thread reports. Cleared when the row lets a run go (Disconnect,
    // address change): whatever that run still reports is stale. Set again when it starts one.
    bool takes_reports = true;
    // Connect was pressed while the run let go was still ending; the next starts after it.
    bool start_pending = false;
    // The run in hand reported its link up; a report of it going away then is a loss.
    bool link_up = false;
    // The row has started its thread at least once.
    bool ran = false;
    // Connected at program start: a failure goes into the one box for all of them.
    bool connecting_at_start = false;
    // The unit's last known name, for messages once the record has been reset.
    QString unit_name;

    // How the unit is reached as the operator chose it last; the thread takes it at its next
    // start.
    Link_address link_address;

    // The link went away without the operator: from the loss until the unit has answered again,
    // or the operator has pressed Disconnect, the row tries to reach it again.
    bool reconnecting = false;
    Reconnect_backoff backoff;
    // Starts the next attempt; owned by the table's Link_reconnection.
    QTimer *reconnect_timer = nullptr;
    QDateTime lost_at;
    // What the row says about the attempts, in its status button's tooltip and the status bar.
    QString reconnect_note;
    // The unit acquired when the link went: its acquisition is started again once it answers.
    bool resume_acquisition = false;
    // A start made to resume an acquisition: its trace goes on instead of starting anew.
    bool resume_trace = false;
    // The operator stopped the unit while its link was down: found acquiring when it answers
    // again, it is stopped instead of taken over.
    bool stop_on_return = false;
    // The name of the unit that was lost: only that unit is resumed when the address answers.
    QString lost_identity;
    // Another unit answered where the lost one was: its acquisition gets a trace of its own.
    bool fresh_trace = false;
    // Since the unit answered the greeting of the current run; invalid before.
    QElapsedTimer greeted_for;
    // Links lost soon after their greeting, one after the other: a unit that keeps closing the
    // link is not tried again and again.
    int quick_losses = 0;
    // The box that told of the last loss, while it is open.
    QPointer<QMessageBox> loss_box;
};
