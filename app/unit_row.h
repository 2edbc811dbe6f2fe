// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/closing_watch.h"
#include "app/row_states.h"
#include "link/link_address.h"
#include "link/reconnect_backoff.h"
#include "plot/live_plot.h"

#include <QDateTime>
#include <QMetaObject>
#include <QPointer>

class Acquisition_control;
class Dcct_thread;
class Device_table;
class Link_reconnection;
class Dialog_status;
class Monitor;
class QMessageBox;
class QPushButton;
class QTimer;

// A row as it is found again after a modal box or dialog: its thread, which goes with the row.
using Row_handle = QPointer<Dcct_thread>;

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
    QMetaObject::Connection monitor_data_connection;
    QMetaObject::Connection monitor_finished_connection;

    // The states the row's faces follow from (Row_face), each changed by its owner alone.
    Owned_state<Link_state, Device_table> link;
    Owned_state<Acquisition_state, Acquisition_control> acquisition;
    Owned_state<Reconnection_state, Link_reconnection> reconnection;
    // What the unit's last status said, as the status button shows it; the table's.
    Owned_state<Unit_status, Device_table> unit_status;
    // Losses that follow their greeting closely; the table's.
    Owned_state<Closing_watch, Device_table> closing;

    // Connected at program start: a failure goes into the one box for all of them.
    bool connecting_at_start = false;
    // The unit's last known name, for messages once the record has been reset.
    QString unit_name;

    // How the unit is reached as the operator chose it last; the thread takes it at its next
    // start.
    Link_address link_address;

    // The attempts to reach a lost unit again, owned by the table's Link_reconnection.
    Reconnect_backoff backoff;
    // Starts the next attempt.
    QTimer *reconnect_timer = nullptr;
    QDateTime lost_at;
    // What the row says about the attempts, in its status button's tooltip and the status bar.
    QString reconnect_note;
    // The box that told of the last loss, while it is open.
    QPointer<QMessageBox> loss_box;
};
