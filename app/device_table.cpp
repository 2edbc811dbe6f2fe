// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/device_table.h"

#include "app/button_face.h"
#include "app/link_ending.h"
#include "app/remote_rows.h"
#include "app/table_columns.h"
#include "dialogs/dialog_status.h"
#include "dialogs/monitor.h"
#include "dialogs/new_connection_dialog.h"
#include "dialogs/setup_dialog.h"
#include "dialogs/unit_text.h"
#include "link/connection_code.h"
#include "link/dcct_thread.h"
#include "plot/live_plot.h"
#include "remote/remote_unit_link.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QStatusBar>
#include <QTableWidget>
#include <QTextDocument>
#include <QTimer>

#include <memory>

namespace {
constexpr qint64 monitor_bound_samples = 1000;
constexpr int thread_period_ms = 80;
// A loss this soon after the greeting counts as the unit closing the link on us; after this many
// in a row the row stops trying.
constexpr qint64 quick_loss_ms = 5000;
constexpr int quick_losses_to_give_up = 3;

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

// A remembered row keeps its address as the settings store it.
Link_address address_of(const Remembered_unit &unit)
{
    switch (unit.kind) {
    case Address_kind::tcp:
        return Link_address::ethernet(unit.host_address);
    case Address_kind::serial:
        return Link_address::serial(unit.port_name);
    case Address_kind::broker: {
        Broker_endpoint endpoint;
        endpoint.host = unit.host_address;
        endpoint.port = unit.broker_port;
        endpoint.ca_file = unit.ca_file;
        endpoint.username = unit.username;
        return Link_address::broker(endpoint, unit.topic_prefix, unit.unit_level);
    }
    }
    return {};
}

// Two addresses that reach the same unit have the same key.
QString unit_key(const Link_address &address)
{
    if (address.is_ethernet())
        return QStringLiteral("tcp %1 %2").arg(address.host(), address.tcp_port());
    if (address.is_broker())
        return remote_unit_key(address);
    const QString canonical = QFileInfo(address.serial_port()).canonicalFilePath();
    return QStringLiteral("serial ") + (canonical.isEmpty() ? address.serial_port() : canonical);
}

// Tab goes through the row buttons row by row, left to right, and the Add New row last,
// whatever order the buttons were made in.
void order_tab_stops(QTableWidget *table)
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
} // namespace

Device_table::Device_table(QTableWidget *table, QWidget *window,
    New_connection_dialog *connection_dialog, Live_plot *plot, QStatusBar *status_bar,
    Row_wiring *wiring)
    : QObject(window), table(table), window(window), connection_dialog(connection_dialog),
      plot(plot), status_bar(status_bar), wiring(wiring), reconnection(*this, window, status_bar),
      retired_threads(this)
{
    QObject::connect(
        &reconnection, &Link_reconnection::unit_reconnected, this, &Device_table::unit_reconnected);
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
    for (size_t i = 0; i < rows.size(); ++i) {
        const Unit_row &r = *rows[i];
        for (const QObject *candidate :
            {static_cast<QObject *>(r.ip_com_button), static_cast<QObject *>(r.connect_button),
                static_cast<QObject *>(r.configure_button), static_cast<QObject *>(r.status_button),
                static_cast<QObject *>(r.acquisition_button),
                static_cast<QObject *>(r.monitor_button), static_cast<QObject *>(r.cancel_button)})
            if (candidate == button)
                return int(i);
    }
    return -1;
}

int Device_table::row_of_thread(const QObject *thread) const
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i]->thread == thread)
            return int(i);
    return -1;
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
    // Texts may carry what a unit calls itself: shown as typed, never as markup.
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, window);
    box.setTextFormat(Qt::PlainText);
    box.exec();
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
    describe(u.ip_com_button, shows_then_unit(u.ip_com_button));
    describe(u.connect_button, shows_then_unit(u.connect_button));
    describe(u.configure_button, shows_then_unit(u.configure_button));
    describe(u.status_button,
        u.reconnecting ? QStringLiteral("%1 %2").arg(u.status_button->text(), u.reconnect_note)
                       : shows_then_unit(u.status_button));
    describe(u.acquisition_button, shows_then_unit(u.acquisition_button));
    describe(u.monitor_button, shows_then_unit(u.monitor_button));
    describe(u.cancel_button, tr("Remove row"));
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

int Device_table::add_unit_row(const Remembered_unit &unit)
{
    if (row_count() >= max_rows || row_using(address_of(unit), nullptr) >= 0)
        return -1;
    return add_address_row(address_of(unit));
}

int Device_table::add_unit_rows(const QList<Remembered_unit> &units)
{
    // One look-up per row for the addresses in use, and the tab order set once at the end.
    QSet<QString> used;
    for (const auto &u : rows)
        used.insert(unit_key(u->link_address));
    int left_out = 0;
    for (const Remembered_unit &unit : units) {
        const Link_address address = address_of(unit);
        const QString key = unit_key(address);
        if (used.contains(key))
            continue;
        if (row_count() >= max_rows) {
            ++left_out;
            continue;
        }
        used.insert(key);
        add_address_row(address, false);
    }
    order_tab_stops(table);
    return left_out;
}

void Device_table::connect_all_at_start()
{
    for (int r = 0; r < row_count(); ++r) {
        if (row(r).thread->isRunning())
            continue;
        connect_or_disconnect(r);
        row(r).connecting_at_start = true;
    }
}

void Device_table::note_failure_at_start(int r, const QString &text)
{
    row(r).connecting_at_start = false;
    failures_at_start.append(QStringLiteral("%1: %2").arg(unit_and_address(r), text));
    const QString all = tr("These units could not be connected at start:\n%1")
                            .arg(failures_at_start.join(QLatin1Char('\n')));
    if (failures_at_start_box) {
        failures_at_start_box->setText(all);
        return;
    }
    auto *box = new QMessageBox(
        QMessageBox::Critical, tr("Critical Error"), all, QMessageBox::Ok, window);
    box->setTextFormat(Qt::PlainText);
    box->setWindowModality(Qt::NonModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Closed, the next failures start a new list.
    QObject::connect(box, &QObject::destroyed, this, [this] { failures_at_start.clear(); });
    failures_at_start_box = box;
    box->show();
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
    reconnection.add_row(u);
    wiring->wire_row(u);
    if (order_tabs)
        order_tab_stops(table);
    emit rows_changed();
    return r;
}

QList<Remembered_unit> Device_table::remembered_units() const
{
    QList<Remembered_unit> units;
    for (const auto &u : rows) {
        if (u->link_address.is_broker()) {
            units.append(remembered_remote_unit(u->link_address));
            continue;
        }
        Remembered_unit unit;
        unit.kind = u->link_address.is_ethernet() ? Address_kind::tcp : Address_kind::serial;
        unit.host_address = u->link_address.host();
        unit.port_name = u->link_address.serial_port();
        units.append(unit);
    }
    return units;
}

void Device_table::run_ended(Dcct_thread *thread)
{
    // Queued once more, so that the report of the run that ended reaches the row first.
    QTimer::singleShot(0, this, [this, thread = QPointer<Dcct_thread>(thread)] {
        const int r = row_of_thread(thread);
        if (r < 0 || thread->isRunning())
            return;
        if (row(r).start_pending) {
            row(r).start_pending = false;
            start_run(r);
        } else if (row(r).reconnecting) {
            reconnection.schedule_attempt(r);
        }
    });
}

void Device_table::start_run(int r)
{
    Unit_row &u = row(r);
    u.takes_reports = true;
    u.link_up = false;
    u.ran = true;
    u.greeted_for.invalidate();
    // The operator's own Connect starts the count of quick losses anew.
    if (!u.reconnecting)
        u.quick_losses = 0;
    if (!u.reconnecting)
        set_button_face(u.connect_button, tr("Connecting..."), Qt::black);
    describe_row(r);
    if (start_gate && !start_gate(u.thread)) {
        u.start_pending = true;
        return;
    }
    u.thread->start();
    u.thread->status_polling = true;
}

void Device_table::start_waiting_run(int r)
{
    if (row(r).start_pending && !row(r).thread->isRunning()) {
        row(r).start_pending = false;
        start_run(r);
    }
}

void Device_table::let_go(int r)
{
    Unit_row &u = row(r);
    u.takes_reports = false;
    u.link_up = false;
    show_disconnected(r);
}

void Device_table::show_disconnected(int r)
{
    Unit_row &u = row(r);
    set_button_face(u.connect_button, tr("Connect"), Qt::black);
    set_button_face(u.status_button, tr("Status"), Qt::black);
    set_button_face(u.acquisition_button, tr("Acquire"), Qt::black);
    show_text_cells(r, QStringLiteral("-"), QStringLiteral("-"));
    describe_row(r);
}

void Device_table::change_address(int r)
{
    Dcct_thread *thread = row(r).thread;
    // Nothing changes until the operator confirms a new address: the unit acquires on, a lost
    // link is still sought.
    connection_dialog->set_address(thread->address);
    if (connection_dialog->exec() != QDialog::Accepted)
        return;
    // The dialog ran an event loop: the row may have moved or gone.
    r = row_of_thread(thread);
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
    r = row_of_thread(thread);
    if (r < 0)
        return;
    if (row(r).reconnecting) {
        // The operator takes the row in hand: the unit lost is no longer sought.
        stop_seeking(r);
        show_disconnected(r);
    }
    if (thread->is_connected && row(r).takes_reports) {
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
        if (row(r).takes_reports)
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
    if (u.reconnecting) {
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
    if (thread->isRunning() && u.takes_reports) {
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
        u.start_pending = true;
        set_button_face(u.connect_button, tr("Connecting..."), Qt::black);
        describe_row(r);
        return;
    }
    start_run(r);
}

void Device_table::set_connection_state(int r, Connection_code error, bool is_conn)
{
    // A run the row has let go reports nothing to it; the row shows Connect already.
    if (!row(r).takes_reports || row(r).start_pending)
        return;
    if (row(r).reconnecting) {
        // An attempt to reach the unit again: a failure is followed by the next attempt, not by
        // a box; the row shows the attempts already. The unit's answer ends them
        // (update_status).
        if (!is_conn && row(r).link_up && row(r).thread->greeted && keeps_closing(r)) {
            row(r).link_up = false;
            give_up_on_closing_unit(r);
            return;
        }
        if (!is_conn)
            row(r).link_up = false;
        else if (error == Connection_code::connected)
            row(r).link_up = true;
        return;
    }
    // Empty when there is no box to show.
    QString text = connection_error_text(error);
    switch (error) {
    case Connection_code::timeout:
        status_bar->showMessage(text, 2000);
        text.clear();
        break;
    case Connection_code::closed:
        // A link that was up and went away without an error of its own (a serial port that
        // vanished) is told as well.
        if (!is_conn && row(r).link_up && row(r).thread->greeted)
            text = tr("Connection Lost");
        // Closed is the run's last word: whatever it was doing, it is not connecting any more.
        if (!is_conn)
            set_button_face(row(r).connect_button, tr("Connect"), Qt::black);
        break;
    case Connection_code::connected:
    case Connection_code::serial_open_error:
    case Connection_code::serial_permission_error:
    case Connection_code::serial_not_answering:
    case Connection_code::host_not_found:
    case Connection_code::connection_refused:
    case Connection_code::network_error:
    case Connection_code::node_offline:
    case Connection_code::broker_unreachable:
    case Connection_code::broker_login_refused:
        break;
    }
    const bool was_up = row(r).link_up;
    if (!is_conn)
        row(r).link_up = false;
    else if (error == Connection_code::connected)
        row(r).link_up = true;
    if (!is_conn && was_up)
        show_disconnected(r);
    if (!is_conn && was_up && row(r).thread->greeted) {
        // The link went away without the operator. The box does not hold anything up: the row
        // may be trying to reach the unit again while it is open.
        reconnection.show_loss_box(r, text.isEmpty() ? tr("Connection Lost") : text);
        if (keeps_closing(r)) {
            give_up_on_closing_unit(r);
        } else if (reconnection.enabled()) {
            reconnection.begin(r);
        } else {
            show_link_face(r, false);
            emit unit_released(row(r).thread);
        }
        return;
    }
    if (!text.isEmpty() && row(r).connecting_at_start) {
        set_button_face(row(r).connect_button, tr("Connect"), Qt::black);
        describe_row(r);
        note_failure_at_start(r, text);
        return;
    }
    if (!text.isEmpty()) {
        set_button_face(row(r).connect_button, tr("Connect"), Qt::black);
        describe_row(r);
        const Dcct_thread *thread = row(r).thread;
        // Two units may carry one name: the address tells which, as in the loss boxes.
        critical(tr("Critical Error"), QStringLiteral("%1: %2").arg(unit_and_address(r), text));
        // The box ran an event loop: the row may have moved or gone.
        r = row_of_thread(thread);
        if (r < 0 || !row(r).takes_reports)
            return;
    }
    show_link_face(r, is_conn);
}

bool Device_table::keeps_closing(int r)
{
    // Another client of the unit takes the link over as soon as this one has greeted it, and
    // this one takes it back at its next attempt: each loss then follows its greeting closely.
    Unit_row &u = row(r);
    const bool soon = !u.greeted_for.isValid() || u.greeted_for.elapsed() < quick_loss_ms;
    u.quick_losses = soon ? u.quick_losses + 1 : 0;
    return u.quick_losses >= quick_losses_to_give_up;
}

void Device_table::give_up_on_closing_unit(int r)
{
    Unit_row &u = row(r);
    u.quick_losses = 0;
    if (u.reconnecting)
        stop_seeking(r);
    show_disconnected(r);
    reconnection.show_loss_box(r,
        QStringLiteral("the unit keeps closing the link, probably because another program is "
                       "connected to it. It is not tried again until you press Connect."));
}

void Device_table::show_link_face(int r, bool is_conn)
{
    Unit_row &u = row(r);
    // Connected once the unit has answered its greeting, not as soon as the socket is open.
    if (is_conn && u.thread->greeted)
        u.connecting_at_start = false;
    if (is_conn && u.thread->greeted)
        set_button_face(u.connect_button, tr("Disconnect"), Qt::blue);
    else if (is_conn
        || (u.thread->isRunning() && !u.link_up && u.connect_button->text() == tr("Connecting...")))
        set_button_face(u.connect_button, tr("Connecting..."), Qt::black);
    else
        set_button_face(u.connect_button, tr("Connect"), Qt::black);
    describe_row(r);
}

bool Device_table::takes_reports(int r) const
{
    return rows[size_t(r)]->takes_reports && !rows[size_t(r)]->start_pending;
}

void Device_table::update_status(int r, const Dcct_data &d)
{
    Unit_row &u = row(r);
    if (!takes_reports(r))
        return;
    // Before the greeting and after a loss the record holds its reset values, not the unit's.
    const bool live = u.thread->is_connected && u.thread->greeted;
    if (u.ran && !live)
        return;
    const bool named = !d.korvex_name.isEmpty() && d.korvex_name != QLatin1String("-");
    if (live && !u.greeted_for.isValid())
        u.greeted_for.start();
    if (live && u.reconnecting) {
        // Which unit answers decides what is resumed: wait for its name while it is asked.
        if (!named && !u.thread->queue_worked_off())
            return;
        if (named && !u.lost_identity.isEmpty() && d.korvex_name != u.lost_identity)
            another_unit_answers(r, d.korvex_name);
    }
    if (named)
        u.unit_name = d.korvex_name;
    if (live && u.reconnecting)
        reconnection.reconnected(r);
    if (live)
        show_link_face(r, true);
    show_text_cells(r, d.dcct_des, d.korvex_name);
    if (d.error)
        set_button_face(u.status_button, tr("Error"), Qt::red);
    else if (d.alarm_active)
        set_button_face(u.status_button, tr("Alarm"), Qt::blue);
    else if (d.dlog_mode)
        set_button_face(u.status_button, tr("Data Log"), Qt::black);
    else
        set_button_face(u.status_button, tr("Scope"), Qt::black);
    describe_row(r);
}

void Device_table::another_unit_answers(int r, const QString &name)
{
    Unit_row &u = row(r);
    const QString lost = u.lost_identity;
    // Nothing of the lost unit is done to this one: no start, no stop, a trace of its own.
    u.resume_acquisition = false;
    u.resume_trace = false;
    u.stop_on_return = false;
    u.fresh_trace = true;
    u.lost_identity.clear();
    u.unit_name = name;
    set_button_face(u.acquisition_button, tr("Acquire"), Qt::black);
    reconnection.show_loss_box(r,
        QStringLiteral("another unit answers at this address instead of %1; nothing was "
                       "started on it")
            .arg(Unit_text::shown(lost)));
}

void Device_table::stop_seeking(int r)
{
    reconnection.stop(r);
    // The acquisition cut short by the loss will not go on in this row.
    emit unit_released(row(r).thread);
}

void Device_table::cancel_resume(int r)
{
    reconnection.cancel_resume(r);
    describe_row(r);
}

bool Device_table::check_connected(int r)
{
    if (row(r).thread->is_connected && takes_reports(r))
        return true;
    critical(tr("Connection Error"), tr("Connect to KORVEX first"));
    return false;
}

void Device_table::open_setup(int r)
{
    if (!check_connected(r))
        return;
    Dcct_thread *thread = row(r).thread;
    const Dcct_data record = thread->snapshot();
    if (record.acquiring) {
        critical(tr("Acquiring"), tr("KORVEX is acquiring data"));
        return;
    }
    auto *dialog = new Setup_dialog(thread, window);
    setup_dialog = dialog;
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
    thread->status_polling = true;
    dialog->deleteLater();
}

void Device_table::open_status(int r)
{
    if (!check_connected(r))
        return;
    Unit_row &u = row(r);
    if (u.thread->snapshot().acquiring)
        u.status_dialog->hide_reset_button();
    else
        u.status_dialog->show_reset_button();
    u.status_dialog->show();
}

void Device_table::open_monitor(int r)
{
    if (!check_connected(r))
        return;
    Unit_row &u = row(r);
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

void Device_table::monitor_finished(int r)
{
    Unit_row &u = row(r);
    QObject::disconnect(u.monitor_data_connection);
    u.monitor_data_connection = {};
}

void Device_table::remove_row(int r)
{
    Unit_row &u = row(r);
    if (u.thread->is_connected)
        quit_soon(u.thread);
    reconnection.remove_row(u);
    emit unit_released(u.thread);
    plot->remove_unit_graphs(u.graphs);
    for (int column : {Column::cancel, Column::setup, Column::address, Column::acquisition,
             Column::monitor, Column::connect, Column::status})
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
    order_tab_stops(table);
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
    reconnection.set_enabled(on);
    if (on)
        return;
    for (int r = 0; r < row_count(); ++r) {
        if (!row(r).reconnecting)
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
    reconnection.set_waits(first_ms, longest_ms);
}
