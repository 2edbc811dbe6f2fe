// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QPointer>

class Dcct_thread;
class Device_table;
class Setup_dialog;
class QWidget;

// Opens the dialogs of a row: its setup (modal, with the status polling paused), its status
// and its monitor, each only while the row is connected.
class Row_dialogs
{
    Q_DECLARE_TR_FUNCTIONS(Row_dialogs)

public:
    Row_dialogs(Device_table &table, QWidget *window) : table(table), window(window) { }

    void open_setup(int r);
    void open_status(int r);
    void open_monitor(int r);
    // The monitor was closed: it no longer takes the unit's samples.
    void monitor_finished(int r);
    // The row of that thread goes: a setup dialog open for it closes, its edits unapplied.
    void row_removed(const Dcct_thread *thread);
    // Whether row r is connected; when it is not, the operator is told so, as every row dialog
    // opens only while its row is connected.
    bool check_connected(int r);

private:
    Device_table &table;
    QWidget *window;
    QPointer<Setup_dialog> setup_dialog;
    QPointer<Dcct_thread> setup_thread;
};
