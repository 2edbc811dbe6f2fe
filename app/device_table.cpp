#include "device_table.h"

#include "button_face.h"
#include "dcct_thread.h"
#include "dialog_status.h"
#include "live_plot.h"
#include "monitor.h"
#include "new_connection_dialog.h"
#include "setup_dialog.h"

#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>

namespace {
constexpr int thread_period_ms = 80;
// From queueing print:OFF to the thread's quit: its next tick still sends the request.
constexpr int quit_delay_ms = 90;
constexpr int delete_delay_ms = 500;
constexpr int status_column = 5;
constexpr int acquisition_column = 6;

enum Column {
    address = 0,
    connect = 1,
    setup = 2,
    model = 3,
    name = 4,
    status = status_column,
    acquisition = acquisition_column,
    monitor = 7,
    cancel = 8
};

QTableWidgetItem *centred_item(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}
} // namespace

Device_table::Device_table(QTableWidget *table, QWidget *window,
    New_connection_dialog *connection_dialog, Live_plot *plot, QStatusBar *status_bar,
    Row_wiring *wiring)
    : QObject(window), table(table), window(window), connection_dialog(connection_dialog),
      plot(plot), status_bar(status_bar), wiring(wiring)
{
    button_add_new = new QPushButton(QStringLiteral("Add New"), window);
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

void Device_table::critical(const QString &title, const QString &text)
{
    QMessageBox::critical(window, title, text);
}

void Device_table::add_row()
{
    const int r = row_count();
    table->insertRow(r);

    auto row = std::make_unique<Unit_row>();
    Unit_row &u = *row;
    u.ip_com_button = new QPushButton(QStringLiteral("Address"), window);
    table->setCellWidget(r, Column::address, u.ip_com_button);
    u.connect_button = new QPushButton(QStringLiteral("Connect"), window);
    table->setCellWidget(r, Column::connect, u.connect_button);

    const bool accepted = connection_dialog->exec() == QDialog::Accepted;
    u.thread = new Dcct_thread(connection_dialog->isEthernet(), connection_dialog->ipAddress(),
        thread_period_ms, connection_dialog->serialPortName(), window);
    if (accepted)
        u.ip_com_button->setText(connection_dialog->isEthernet()
                ? connection_dialog->ipAddress()
                : connection_dialog->serialPortName());

    u.configure_button = new QPushButton(QStringLiteral("Setup"), window);
    table->setCellWidget(r, Column::setup, u.configure_button);
    u.status_button = new QPushButton(QStringLiteral("Status"), window);
    table->setCellWidget(r, Column::status, u.status_button);
    u.status_dialog = new Dialog_status(u.thread, window);
    u.status_dialog->setModal(false);
    u.acquisition_button = new QPushButton(QStringLiteral("Acquire"), window);
    table->setCellWidget(r, Column::acquisition, u.acquisition_button);
    u.monitor_button = new QPushButton(QStringLiteral("Monitor"), window);
    table->setCellWidget(r, Column::monitor, u.monitor_button);
    u.monitor_dialog = new Monitor(window);
    u.monitor_dialog->setModal(false);
    u.graphs = plot->add_unit_graphs();
    u.cancel_button = new QPushButton(QStringLiteral("Cancel"), window);
    table->setCellWidget(r, Column::cancel, u.cancel_button);
    rows.push_back(std::move(row));
    place_add_new();

    if (rows.size() > 1) {
        // Placing it deletes the one that was there: exactly one Acquire All exists.
        button_acquisition_all = new QPushButton(QStringLiteral("Acquire All"), window);
        table->setCellWidget(r + 1, Column::acquisition, button_acquisition_all);
        wiring->wire_acquisition_all(button_acquisition_all);
    }
    wiring->wire_row(u);
}

void Device_table::quit_soon(Dcct_thread *thread)
{
    thread->enqueue_command(16, QStringLiteral("OFF"));
    QTimer::singleShot(quit_delay_ms, thread, [thread] { thread->quit(); });
}

void Device_table::change_address(int r)
{
    Dcct_thread *thread = row(r).thread;
    if (thread->is_connected)
        quit_soon(thread);
    connection_dialog->setConnection(thread->is_tcp, thread->host_address, thread->port_name);
    if (connection_dialog->exec() != QDialog::Accepted)
        return;
    r = row_of_thread(thread);
    if (r < 0)
        return;
    const bool is_tcp = connection_dialog->isEthernet();
    const QString host = connection_dialog->ipAddress();
    const QString port = connection_dialog->serialPortName();
    row(r).ip_com_button->setText(is_tcp ? host : port);
    auto store = [thread, is_tcp, host, port] {
        thread->is_tcp = is_tcp;
        thread->host_address = host;
        thread->port_name = port;
    };
    // The thread reads the address when it connects, so it is written only once the thread has
    // ended; waiting for that here would block the window on the unit.
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = QObject::connect(thread, &QThread::finished, thread, [store, once] {
        QObject::disconnect(*once);
        store();
    });
    if (thread->isRunning()) {
        thread->quit();
    } else {
        QObject::disconnect(*once);
        store();
    }
}

void Device_table::show_text_cells(int r, const QString &model, const QString &name)
{
    for (const auto &[column, text] :
        {std::pair {int(Column::model), model}, {int(Column::name), name}}) {
        const QTableWidgetItem *item = table->item(r, column);
        if (!item || item->text() != text)
            table->setItem(r, column, centred_item(text));
    }
}

void Device_table::connect_or_disconnect(int r)
{
    Unit_row &u = row(r);
    // A thread that has just ended may not have reported it yet: its link is gone all the same.
    if (u.thread->is_connected && u.thread->isRunning()) {
        quit_soon(u.thread);
        set_button_face(u.connect_button, QStringLiteral("Connect"), Qt::black);
        set_button_face(u.status_button, QStringLiteral("Status"), Qt::black);
        set_button_face(u.acquisition_button, QStringLiteral("Acquire"), Qt::black);
        show_text_cells(r, QStringLiteral("-"), QStringLiteral("-"));
        return;
    }
    u.thread->start();
    u.thread->status_polling = true;
}

void Device_table::set_connection_state(int r, int error, bool is_conn)
{
    const char *text = nullptr;
    switch (error) {
    case Connection_code::serial_open_error:
        text = "Open Error";
        break;
    case Connection_code::serial_permission_error:
        text = "Permission Error";
        break;
    case Connection_code::serial_not_answering:
        text = "KORVEX is not responding. Is it a KORVEX?";
        break;
    case Connection_code::host_not_found:
        text = "Host Not Found";
        break;
    case Connection_code::connection_refused:
        text = "Connection Refused";
        break;
    case Connection_code::network_error:
        text = "Network Error";
        break;
    case Connection_code::timeout:
        status_bar->showMessage(QStringLiteral("Connection Timeout"), 2000);
        break;
    default:
        break;
    }
    if (text) {
        set_button_face(row(r).connect_button, QStringLiteral("Connect"), Qt::black);
        const Dcct_thread *thread = row(r).thread;
        critical(QStringLiteral("Critical Error"), QString::fromLatin1(text));
        // The box ran an event loop: the row may have moved or gone.
        r = row_of_thread(thread);
        if (r < 0)
            return;
    }
    if (is_conn)
        set_button_face(row(r).connect_button, QStringLiteral("Disconnect"), Qt::blue);
    else
        set_button_face(row(r).connect_button, QStringLiteral("Connect"), Qt::black);
}

void Device_table::update_status(int r, const Dcct_data &d)
{
    Unit_row &u = row(r);
    show_text_cells(r, d.dcct_des, d.korvex_name);
    if (d.error)
        set_button_face(u.status_button, QStringLiteral("Error"), Qt::red);
    else if (d.alarm_active)
        set_button_face(u.status_button, QStringLiteral("Alarm"), Qt::blue);
    else if (d.dlog_mode)
        set_button_face(u.status_button, QStringLiteral("Data Log"), Qt::black);
    else
        set_button_face(u.status_button, QStringLiteral("Scope"), Qt::black);
}

bool Device_table::check_connected(int r)
{
    if (row(r).thread->is_connected)
        return true;
    critical(QStringLiteral("Connection Error"), QStringLiteral("Connect to KORVEX first"));
    return false;
}

void Device_table::open_setup(int r)
{
    if (!check_connected(r))
        return;
    Dcct_thread *thread = row(r).thread;
    const Dcct_data record = thread->snapshot();
    if (record.acquiring) {
        critical(QStringLiteral("Acquiring"), QStringLiteral("KORVEX is acquiring data"));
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
    dialog->setWindowTitle(record.korvex_name);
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
        u.monitor_data_connection = connect_sink(u.thread, u.monitor_dialog, u.monitor_dialog);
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
    plot->remove_unit_graphs(u.graphs);
    for (QPushButton *button : {u.cancel_button, u.configure_button, u.ip_com_button,
             u.acquisition_button, u.monitor_button, u.connect_button, u.status_button}) {
        button->disconnect();
        button->deleteLater();
    }
    if (rows.size() == 2 && button_acquisition_all) {
        button_acquisition_all->disconnect();
        table->removeCellWidget(row_count(), Column::acquisition); // deletes it later
        button_acquisition_all = nullptr;
    }
    u.monitor_dialog->disconnect(window);
    u.monitor_dialog->close();
    emit u.thread->signalFinished();
    u.thread->disconnect(window);
    u.thread->disconnect(u.monitor_dialog);
    u.thread->disconnect(u.status_dialog);
    retire_thread(u.thread);
    u.status_dialog->close();

    rows.erase(rows.begin() + r);
    // The Add New button is moved out of the row that goes, so removing it does not delete it.
    table->removeRow(r);
    place_add_new();
}

void Device_table::retire_thread(Dcct_thread *thread)
{
    retired_threads.append(thread);
    QTimer::singleShot(delete_delay_ms, this, [this, thread = QPointer<Dcct_thread>(thread)] {
        if (!thread)
            return;
        if (thread->isRunning()) {
            thread->quit();
            QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        } else {
            delete thread.data();
        }
        retired_threads.removeAll(nullptr);
    });
}

void Device_table::stop_all_threads()
{
    for (const auto &u : rows)
        u->thread->quit();
    for (const auto &u : rows)
        u->thread->wait();
    for (const QPointer<Dcct_thread> &thread : retired_threads) {
        if (thread) {
            thread->quit();
            thread->wait();
        }
    }
}
