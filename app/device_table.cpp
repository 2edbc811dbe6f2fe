// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/device_table.h"

#include "app/critical_box.h"
#include "app/link_ending.h"
#include "app/remote_rows.h"
#include "app/row_face.h"
#include "app/table_columns.h"
#include "dialogs/dialog_status.h"
#include "dialogs/monitor.h"
#include "dialogs/new_connection_dialog.h"
#include "dialogs/unit_text.h"
#include "link/connection_code.h"
#include "link/dcct_thread.h"
#include "plot/live_plot.h"
#include "remote/remote_unit_link.h"

#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTextDocument>
#include <QTimer>

#include <memory>

namespace {
constexpr int thread_period_ms = 80;

QTableWidgetItem *centred_item(const QString &text)
{
    // A control character from the unit shows as it is written in every other place.
    auto *item = new QTableWidgetItem(Unit_text::shown(text));
    item->setTextAlignment(Qt::AlignCenter);
    // The cell may be too narrow for a long head description; the tooltip shows all of it.
    // Tooltips render rich text, and the text comes from the unit.
    if (!text.isEmpty() && text != QLatin1String("-"))
        item->setToolTip(Qt::convertFromPlainText(Unit_text::shown(text), Qt::WhiteSpaceNormal));
    return item;
}

// What a row button does, for its tooltip and for assistive clients.
void describe(QPushButton *button, const QString &what)
{
    if (button->accessibleName() != what) {
        button->setAccessibleName(what);
        button->setToolTip(Qt::convertFromPlainText(what, Qt::WhiteSpaceNormal));
    }
}

} // namespace

void Device_table::order_tab_stops()
{
    QWidget *previous = nullptr;
    for (int row = 0; row < table->rowCount(); ++row)
        for (int column = 0; column < table->columnCount(); ++column)
            if (QWidget *cell = table->cellWidget(row, column)) {
                if (previous)
                    QWidget::setTabOrder(previous, cell);
                previous = cell;
            }
}

Device_table::Device_table(QTableWidget *table, QWidget *window,
    New_connection_dialog *connection_dialog, Live_plot *plot, QStatusBar *status_bar,
    Row_wiring *wiring)
    : QObject(window), table(table), window(window), connection_dialog(connection_dialog),
      plot(plot), status_bar(status_bar), wiring(wiring), reconnection_(*this, window, status_bar),
      retired_threads(this), dialogs(*this, window)
{
    QObject::connect(&reconnection_, &Link_reconnection::unit_reconnected, this,
        &Device_table::unit_reconnected);
    button_add_new = new QPushButton(tr("Add New"), window);
    place_add_new();
}

void Device_table::place_add_new()
{
    // Placing a widget in a cell deletes the one there, even when it is the same widget.
    if (table->cellWidget(row_count(), Column::address) != button_add_new)
        table->setCellWidget(row_count(), Column::address, button_add_new);
}

Device_table::~Device_table() = default;

int Device_table::row_of_button(const QObject *button) const
{
    // A row's buttons are its cells' widgets, whichever columns hold them.
    for (int r = 0; r < row_count(); ++r)
        for (int column = 0; column < Column::count; ++column)
            if (button && table->cellWidget(r, column) == button)
                return r;
    return -1;
}

int Device_table::row_of_thread(const QObject *thread) const
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i]->thread == thread)
            return int(i);
    return -1;
}

Row_handle Device_table::handle(int r) const
{
    return rows[size_t(r)]->thread;
}

int Device_table::row_of(const Row_handle &handle) const
{
    return handle ? row_of_thread(handle.data()) : -1;
}

int Device_table::row_of_monitor(const QObject *monitor) const
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i]->monitor_dialog == monitor)
            return int(i);
    return -1;
}

void Device_table::discard_cell_widget(int r, int column)
{
    // A widget leaves the table hidden before it is deleted: deleted while shown, it would hide
    // itself in its destructor and have the accessibility bridge question an object that is
    // half gone. It keeps its parent, so that one still pending at shutdown goes with the window.
    QWidget *widget = table->cellWidget(r, column);
    if (!widget)
        return;
    widget->disconnect();
    widget->hide();
    table->removeCellWidget(r, column); // deletes it later
}

void Device_table::critical(const QString &title, const QString &text)
{
    show_critical(window, title, text);
}

QString Device_table::unit_label(int r) const
{
    const Unit_row &u = *rows[size_t(r)];
    if (!u.unit_name.isEmpty())
        return Unit_text::shown(u.unit_name);
    return u.thread->address.text();
}

int Device_table::row_using(const Link_address &address, const Dcct_thread *except) const
{
    for (size_t i = 0; i < rows.size(); ++i) {
        const Dcct_thread *t = rows[i]->thread;
        if (t != except && address.reaches_same_unit(t->address))
            return int(i);
    }
    return -1;
}

bool Device_table::refuse_if_used(const Link_address &address, const Dcct_thread *except)
{
    const int other = row_using(address, except);
    if (other < 0)
        return false;
    critical(tr("Connection Error"),
        tr("%1 is already used by row %2 (%3)")
            .arg(address.text())
            .arg(other + 1)
            .arg(unit_label(other)));
    return true;
}

void Device_table::show_face(int r)
{
    Unit_row &u = row(r);
    const Row_face face = Row_face::of(*u.link, *u.reconnection, *u.acquisition, *u.unit_status);
    show_button_face(u.connect_button, face.connect);
    show_button_face(u.status_button, face.status);
    show_button_face(u.acquisition_button, face.acquisition);
    describe_row(r);
}

void Device_table::describe_row(int r)
{
    Unit_row &u = row(r);
    const QString unit = unit_label(r);
    // What the button shows comes first, then the unit it is for: a screen reader tells the
    // state before the name.
    auto shows_then_unit = [&unit](const QPushButton *button) {
        const QString text = button->text();
        return text == unit ? text : QStringLiteral("%1 %2").arg(text, unit);
    };
    // Every button of the row, whichever column holds it, says what it shows and for which
    // unit; the status button adds the reconnection's note and the cancel button says what it
    // does.
    for (int column = 0; column < Column::count; ++column) {
        auto *button = qobject_cast<QPushButton *>(table->cellWidget(r, column));
        if (!button)
            continue;
        if (button == u.cancel_button)
            describe(button, tr("Remove row"));
        else if (button == u.status_button && u.reconnection->seeking())
            describe(button, QStringLiteral("%1 %2").arg(button->text(), u.reconnect_note));
        else
            describe(button, shows_then_unit(button));
    }
    Remote_rows::show_rights(u);
}

void Device_table::add_row()
{
    if (row_count() >= max_rows) {
        critical(tr("Critical Error"),
            tr("The table holds at most %1 units; remove a row first.").arg(max_rows));
        return;
    }
    // A cancelled dialog adds no row: a row without a chosen address would connect to
    // whatever the dialog showed last.
    if (connection_dialog->exec() != QDialog::Accepted)
        return;
    if (connection_dialog->is_broker()) {
        emit remote_units_chosen(
            connection_dialog->addresses(), connection_dialog->broker_password());
        return;
    }
    const Link_address address = connection_dialog->address();
    if (refuse_if_used(address, nullptr))
        return;
    add_address_row(address);
}

int Device_table::add_chosen_row(const Link_address &address)
{
    if (row_count() >= max_rows) {
        critical(tr("Critical Error"),
            tr("The table holds at most %1 units; remove a row first.").arg(max_rows));
        return -1;
    }
    if (refuse_if_used(address, nullptr))
        return -1;
    return add_address_row(address);
}

int Device_table::add_address_row(const Link_address &address, bool order_tabs)
{

    const int r = row_count();
    table->insertRow(r);
    auto row = std::make_unique<Unit_row>();
    Unit_row &u = *row;
    u.ip_com_button = new QPushButton(address.text(), window);
    table->setCellWidget(r, Column::address, u.ip_com_button);
    u.connect_button = new QPushButton(tr("Connect"), window);
    table->setCellWidget(r, Column::connect, u.connect_button);
    u.link_address = address;
    u.thread = make_unit_link(address, thread_period_ms, window);
    // After the thread's own onFinished, whose report is then queued ahead of any new start.
    QObject::connect(
        u.thread, &QThread::finished, this, [this, thread = u.thread] { run_ended(thread); },
        Qt::QueuedConnection);

    u.configure_button = new QPushButton(tr("Setup"), window);
    table->setCellWidget(r, Column::setup, u.configure_button);
    u.status_button = new QPushButton(tr("Status"), window);
    table->setCellWidget(r, Column::status, u.status_button);
    u.status_dialog = new Dialog_status(u.thread, window);
    u.status_dialog->setModal(false);
    u.acquisition_button = new QPushButton(tr("Acquire"), window);
    table->setCellWidget(r, Column::acquisition, u.acquisition_button);
    u.monitor_button = new QPushButton(tr("Monitor"), window);
    table->setCellWidget(r, Column::monitor, u.monitor_button);
    u.monitor_dialog = new Monitor(window);
    u.monitor_dialog->setModal(false);
    QObject::connect(u.thread, &Dcct_thread::connection_changed, u.monitor_dialog,
        &Monitor::link_changed, Qt::QueuedConnection);
    u.graphs = plot->add_unit_graphs();
    u.cancel_button = new QPushButton(tr("Cancel"), window);
    table->setCellWidget(r, Column::cancel, u.cancel_button);
    rows.push_back(std::move(row));
    place_add_new();
    describe_row(r);

    if (rows.size() > 1) {
        // Exactly one Acquire All exists: the one there goes first.
        discard_cell_widget(r + 1, Column::acquisition);
        button_acquisition_all = new QPushButton(tr("Acquire All"), window);
        table->setCellWidget(r + 1, Column::acquisition, button_acquisition_all);
        wiring->wire_acquisition_all(button_acquisition_all);
    }
    reconnection_.add_row(u);
    wiring->wire_row(u);
    if (order_tabs)
        order_tab_stops();
    emit rows_changed();
    return r;
}

void Device_table::run_ended(Dcct_thread *thread)
{
    // Queued once more, so that the report of the run that ended reaches the row first.
    QTimer::singleShot(0, this, [this, thread = QPointer<Dcct_thread>(thread)] {
        const int r = row_of_thread(thread);
        if (r < 0 || thread->isRunning())
            return;
        if (row(r).link->next_run_waits())
            start_run(r);
        else if (row(r).reconnection->seeking())
            reconnection_.schedule_attempt(r);
    });
}

void Device_table::start_run(int r)
{
    Unit_row &u = row(r);
    u.link.edit().run_started();
    u.closing.edit().run_started();
    // The operator's own Connect starts the count of quick losses anew.
    if (!u.reconnection->seeking())
        u.closing.edit().forget_losses();
    show_face(r);
    if (start_gate && !start_gate(u.thread)) {
        u.link.edit().wait_for_run_end();
        return;
    }
    u.thread->start();
    u.thread->status_polling = true;
}

void Device_table::start_waiting_run(int r)
{
    if (row(r).link->next_run_waits() && !row(r).thread->isRunning())
        start_run(r);
}

void Device_table::let_go(int r)
{
    row(r).link.edit().let_go();
    show_disconnected(r);
}

void Device_table::show_disconnected(int r)
{
    row(r).unit_status.edit() = Unit_status::none;
    show_text_cells(r, QStringLiteral("-"), QStringLiteral("-"));
    show_face(r);
}

void Device_table::change_address(int r)
{
    Dcct_thread *thread = row(r).thread;
    const Row_handle handle = this->handle(r);
    // Nothing changes until the operator confirms a new address: the unit acquires on, a lost
    // link is still sought.
    connection_dialog->set_address(thread->address);
    if (connection_dialog->exec() != QDialog::Accepted)
        return;
    // The dialog ran an event loop: the row may have moved or gone.
    r = row_of(handle);
    if (r < 0)
        return;
    Link_address address = connection_dialog->address();
    // The row keeps the TCP port it has.
    if (address.is_ethernet())
        address = Link_address::ethernet(address.host(), thread->address.tcp_port());
    // A row's link is made for its kind of address: a unit through a broker gets a row of its own.
    if (address.is_broker() != thread->address.is_broker()) {
        critical(tr("Connection Error"),
            thread->address.is_broker()
                ? tr("This row reaches its unit through a broker; remove it and add the unit "
                     "as a new row.")
                : tr("This row reaches its unit directly; remove it and add the unit reached "
                     "through a broker as a new row."));
        return;
    }
    if (refuse_if_used(address, thread))
        return;
    r = row_of(handle);
    if (r < 0)
        return;
    if (row(r).reconnection->seeking()) {
        // The operator takes the row in hand: the unit lost is no longer sought.
        stop_seeking(r);
        show_disconnected(r);
    }
    if (thread->is_connected && row(r).link->takes_reports()) {
        // An acquisition of the old unit is stopped as STOP ACQ stops it, or it would run on
        // with nobody watching while the row shows the new unit.
        // A remote unit's acquisition is its node's and other viewers': it goes on.
        if (thread->snapshot().acquiring && !Remote_rows::is_remote(thread))
            stop_then_quit(thread);
        else
            quit_soon(thread);
        let_go(r);
    }
    row(r).ip_com_button->setText(address.text());
    if (address != thread->address)
        row(r).unit_name.clear();
    row(r).link_address = address;
    auto store = [thread, address] {
        thread->address = address;
    };
    // The thread reads the address when it connects, so it is written only once the thread has
    // ended; waiting for that here would block the window on the unit.
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = QObject::connect(thread, &QThread::finished, thread, [store, once] {
        QObject::disconnect(*once);
        store();
    });
    if (thread->isRunning()) {
        // A run still in hand (connecting, say) is let go too: it would report the old unit.
        if (row(r).link->takes_reports())
            let_go(r);
        if (!thread->is_connected)
            thread->quit();
    } else {
        QObject::disconnect(*once);
        store();
    }
    describe_row(r);
    emit rows_changed();
}

void Device_table::show_text_cells(int r, const QString &model, const QString &name)
{
    for (const auto &[column, text] :
        {std::pair {int(Column::model), model}, {int(Column::name), name}}) {
        const QTableWidgetItem *item = table->item(r, column);
        if (!item || item->text() != Unit_text::shown(text))
            table->setItem(r, column, centred_item(text));
    }
}

void Device_table::connect_or_disconnect(int r)
{
    Unit_row &u = row(r);
    u.connecting_at_start = false;
    Dcct_thread *thread = u.thread;
    if (u.reconnection->seeking()) {
        // Disconnect while the row tries to reach its unit again: it stops trying.
        stop_seeking(r);
        if (thread->isRunning()) {
            thread->quit();
            let_go(r);
        } else {
            show_disconnected(r);
        }
        return;
    }
    if (thread->isRunning() && u.link->takes_reports()) {
        // A thread that has just ended may not have reported it yet: its link is gone all the
        // same. One still connecting is left to finish.
        if (thread->is_connected) {
            quit_soon(thread);
            let_go(r);
        }
        return;
    }
    if (thread->isRunning()) {
        // The run let go is still ending; the new one follows it.
        u.link.edit().wait_for_run_end();
        show_face(r);
        return;
    }
    start_run(r);
}

void Device_table::set_connection_state(int r, Connection_code error, bool is_conn)
{
    Unit_row &u = row(r);
    // A run the row has let go reports nothing to it; the row shows Connect already.
    if (!u.link->takes_reports())
        return;
    const bool was_up = u.link->link_up();
    u.link.edit().reported(error == Connection_code::connected, is_conn,
        error == Connection_code::timeout, u.thread->isRunning());
    if (u.reconnection->seeking()) {
        // An attempt to reach the unit again: a failure is followed by the next attempt, not by
        // a box; the row shows the attempts already. The unit's answer ends them
        // (update_status).
        if (!is_conn && was_up && u.thread->greeted && keeps_closing(r))
            give_up_on_closing_unit(r);
        return;
    }
    // Empty when there is no box to show.
    QString text = connection_error_text(error);
    if (error == Connection_code::timeout) {
        status_bar->showMessage(text, 2000);
        text.clear();
    }
    // A link that was up and went away without an error of its own (a serial port that
    // vanished) is told as well.
    if (error == Connection_code::closed && !is_conn && was_up && u.thread->greeted)
        text = tr("Connection Lost");
    if (!is_conn && was_up)
        show_disconnected(r);
    if (!is_conn && was_up && u.thread->greeted) {
        // The link went away without the operator. The box does not hold anything up: the row
        // may be trying to reach the unit again while it is open.
        reconnection_.show_loss_box(r, text.isEmpty() ? tr("Connection Lost") : text);
        if (keeps_closing(r)) {
            give_up_on_closing_unit(r);
        } else if (reconnection_.enabled()) {
            reconnection_.begin(r);
        } else {
            show_face(r);
            emit unit_released(u.thread);
        }
        return;
    }
    if (!text.isEmpty() && u.connecting_at_start) {
        show_face(r);
        note_failure_at_start(r, text);
        return;
    }
    if (!text.isEmpty()) {
        show_face(r);
        const Row_handle handle = this->handle(r);
        // Two units may carry one name: the address tells which, as in the loss boxes.
        critical(tr("Critical Error"), QStringLiteral("%1: %2").arg(unit_and_address(r), text));
        // The box ran an event loop: the row may have moved or gone.
        r = row_of(handle);
        if (r < 0 || !row(r).link->takes_reports())
            return;
    }
    show_link_face(r, is_conn);
}

void Device_table::show_link_face(int r, bool is_conn)
{
    Unit_row &u = row(r);
    // Connected once the unit has answered its greeting, not as soon as the socket is open.
    if (is_conn && u.thread->greeted) {
        u.connecting_at_start = false;
        u.link.edit().greeting_answered();
    }
    show_face(r);
}

bool Device_table::takes_reports(int r) const
{
    return rows[size_t(r)]->link->takes_reports();
}

void Device_table::update_status(int r, const Dcct_data &d)
{
    Unit_row &u = row(r);
    if (!takes_reports(r))
        return;
    // Before the greeting and after a loss the record holds its reset values, not the unit's.
    const bool live = u.thread->is_connected && u.thread->greeted;
    if (u.link->ran() && !live)
        return;
    const bool named = !d.korvex_name.isEmpty() && d.korvex_name != QLatin1String("-");
    if (live)
        u.closing.edit().greeted();
    const bool seeking = live && u.reconnection->seeking();
    // Which unit answers decides what is resumed: wait for its name while it is asked.
    if (seeking && !named && !u.thread->queue_worked_off())
        return;
    if (named)
        u.unit_name = d.korvex_name;
    if (seeking && named && u.reconnection->answered_by_another(d.korvex_name))
        another_unit_answers(r);
    if (seeking)
        reconnection_.reconnected(r);
    if (live)
        show_link_face(r, true);
    show_text_cells(r, d.dcct_des, d.korvex_name);
    if (d.error)
        u.unit_status.edit() = Unit_status::error;
    else if (d.alarm_active)
        u.unit_status.edit() = Unit_status::alarm;
    else if (d.dlog_mode)
        u.unit_status.edit() = Unit_status::data_log;
    else
        u.unit_status.edit() = Unit_status::scope;
    show_face(r);
}

void Device_table::cancel_resume(int r)
{
    reconnection_.cancel_resume(r);
    show_face(r);
}

void Device_table::remove_row(int r)
{
    Unit_row &u = row(r);
    if (u.thread->is_connected)
        quit_soon(u.thread);
    reconnection_.remove_row(u);
    dialogs.row_removed(u.thread);
    emit unit_released(u.thread);
    plot->remove_unit_graphs(u.graphs);
    // In the order the buttons have always gone, which decides where the focus moves as each
    // hides; then the cells of any other column.
    for (int column : {Column::cancel, Column::setup, Column::address, Column::acquisition,
             Column::monitor, Column::connect, Column::status})
        discard_cell_widget(r, column);
    for (int column = 0; column < Column::count; ++column)
        discard_cell_widget(r, column);
    if (rows.size() == 2 && button_acquisition_all) {
        discard_cell_widget(row_count(), Column::acquisition);
        button_acquisition_all = nullptr;
    }
    u.monitor_dialog->disconnect(window);
    u.monitor_dialog->close();
    u.thread->disconnect(window);
    u.thread->disconnect(u.monitor_dialog);
    u.thread->disconnect(u.status_dialog);
    retired_threads.retire(u.thread);
    u.status_dialog->close();

    rows.erase(rows.begin() + r);
    // The Add New button is moved out of the row that goes, so removing it does not delete it.
    table->removeRow(r);
    place_add_new();
    order_tab_stops();
    emit rows_changed();
}

void Device_table::stop_all_threads()
{
    for (const auto &u : rows)
        u->thread->quit();
    for (const auto &u : rows)
        u->thread->wait();
    retired_threads.stop_all();
}

QString Device_table::unit_and_address(int r) const
{
    const Unit_row &u = *rows[size_t(r)];
    const QString address = u.thread->address.text();
    if (u.unit_name.isEmpty() || u.unit_name == address)
        return address;
    return QStringLiteral("%1 (%2)").arg(Unit_text::shown(u.unit_name), address);
}

void Device_table::set_reconnection(bool on)
{
    reconnection_.set_enabled(on);
    if (on)
        return;
    for (int r = 0; r < row_count(); ++r) {
        if (!row(r).reconnection->seeking())
            continue;
        stop_seeking(r);
        if (row(r).thread->isRunning()) {
            row(r).thread->quit();
            let_go(r);
        } else {
            show_disconnected(r);
        }
    }
}

void Device_table::set_reconnect_waits(int first_ms, int longest_ms)
{
    reconnection_.set_waits(first_ms, longest_ms);
}
