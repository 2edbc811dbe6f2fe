// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/row_dialogs.h"

#include "app/critical_box.h"
#include "app/device_table.h"
#include "dialogs/dialog_status.h"
#include "dialogs/monitor.h"
#include "dialogs/setup_dialog.h"
#include "dialogs/unit_text.h"
#include "link/batch_sink.h"
#include "link/dcct_thread.h"

namespace {
constexpr qint64 monitor_bound_samples = 1000;
} // namespace

bool Row_dialogs::check_connected(int r)
{
    if (table.row(r).thread->is_connected && table.takes_reports(r))
        return true;
    show_critical(window, tr("Connection Error"), tr("Connect to KORVEX first"));
    return false;
}

void Row_dialogs::open_setup(int r)
{
    if (!check_connected(r))
        return;
    // The row may be removed while the dialog is open: its thread is then retired and deleted.
    Dcct_thread *thread = table.row(r).thread;
    const Row_handle handle = table.handle(r);
    const Dcct_data record = thread->snapshot();
    if (record.acquiring) {
        show_critical(window, tr("Acquiring"), tr("KORVEX is acquiring data"));
        return;
    }
    auto *dialog = new Setup_dialog(thread, window);
    setup_dialog = dialog;
    setup_thread = thread;
    dialog->setModal(true);
    thread->status_polling = false;
    const QMetaObject::Connection status = QObject::connect(thread, &Dcct_thread::status_updated,
        dialog, &Setup_dialog::update_status_conf_dialog, Qt::QueuedConnection);
    const QMetaObject::Connection file = QObject::connect(thread, &Dcct_thread::file_read, dialog,
        &Setup_dialog::update_file_read_dialog, Qt::QueuedConnection);
    dialog->setWindowTitle(Unit_text::title(record.korvex_name));
    dialog->exec();
    QObject::disconnect(status);
    QObject::disconnect(file);
    if (table.row_of(handle) >= 0)
        thread->status_polling = true;
    setup_thread = nullptr;
    dialog->deleteLater();
}

void Row_dialogs::row_removed(const Dcct_thread *thread)
{
    // The settings of a unit whose row is gone cannot be applied any more.
    if (setup_dialog && setup_thread == thread)
        setup_dialog->done(QDialog::Rejected);
}

void Row_dialogs::open_status(int r)
{
    if (!check_connected(r))
        return;
    Unit_row &u = table.row(r);
    if (u.thread->snapshot().acquiring)
        u.status_dialog->hide_reset_button();
    else
        u.status_dialog->show_reset_button();
    u.status_dialog->show();
}

void Row_dialogs::open_monitor(int r)
{
    if (!check_connected(r))
        return;
    Unit_row &u = table.row(r);
    // A second press while it is open must not connect it twice.
    if (!u.monitor_data_connection)
        // The monitor shows the newest reading only: a few samples waiting are enough.
        u.monitor_data_connection
            = connect_sink(u.thread, u.monitor_dialog, u.monitor_dialog, monitor_bound_samples);
    // Named by its unit from the first reading on; until then by the unit's address.
    if (!u.monitor_dialog->isVisible())
        u.monitor_dialog->setWindowTitle(
            Unit_text::title(u.thread->address.text()) + QStringLiteral(" Monitor"));
    u.monitor_dialog->show();
}

void Row_dialogs::monitor_finished(int r)
{
    Unit_row &u = table.row(r);
    QObject::disconnect(u.monitor_data_connection);
    u.monitor_data_connection = {};
}
