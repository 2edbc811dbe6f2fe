// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/link_ending.h"
#include "app/link_reconnection.h"
#include "app/row_dialogs.h"
#include "app/unit_row.h"
#include "link/connection_code.h"
#include "link/dcct_data.h"
#include "link/link_address.h"
#include "settings/viewer_settings.h"

#include <QObject>
#include <QPointer>
#include <QPushButton>

#include <functional>
#include <memory>
#include <vector>

class Live_plot;
class New_connection_dialog;
class QMessageBox;
class QStatusBar;
class QTableWidget;
class QWidget;

// How the window connects what a new row brings to its own slots.
class Row_wiring
{
public:
    virtual void wire_row(Unit_row &row) = 0;
    virtual void wire_acquisition_all(QPushButton *button) = 0;

protected:
    ~Row_wiring() = default;
};

// The table of units: one row per unit with its buttons, thread, dialogs and traces, and the
// last row with Add New (and Acquire All from two units on). It adds, connects, shows and
// removes rows, and runs each row's link state; starting and stopping acquisitions is the
// acquisition control's, trying a lost link again the reconnection's, opening a row's dialogs
// Row_dialogs'. Its remembered rows are restored in device_table_restore.cpp, what it makes of
// a unit that comes back after a loss is in device_table_returns.cpp.
class Device_table final : public QObject, private Reconnection_rows
{
    Q_OBJECT

public:
    Device_table(QTableWidget *table, QWidget *window, New_connection_dialog *connection_dialog,
        Live_plot *plot, QStatusBar *status_bar, Row_wiring *wiring);
    ~Device_table() override;

    int row_count() const override { return int(rows.size()); }
    Unit_row &row(int index) override { return *rows[size_t(index)]; }
    int row_of_button(const QObject *button) const;
    int row_of_thread(const QObject *thread) const override;
    // A row as it is found again after anything that runs an event loop (a modal box or
    // dialog): by then it may have moved or gone, and its index says nothing.
    Row_handle handle(int r) const;
    // The row's index now, or -1 once it has gone.
    int row_of(const Row_handle &handle) const;
    // The unit's name and address, or the address alone before it has told its name.
    QString name_and_address(int r) const { return unit_and_address(r); }
    int row_of_monitor(const QObject *monitor) const;
    QPushButton *acquisition_all_button() const { return button_acquisition_all; }
    QPushButton *add_new_button() const { return button_add_new; }

    void add_row();
    // A row for the unit reached at address, as Add New makes it: not connected; -1 when the
    // table is full or another row uses the address, each told in a box.
    int add_chosen_row(const Link_address &address);
    // The most rows the table holds: each row keeps a link thread and two dialogs.
    static constexpr int max_rows = 256;
    // A row as Add New makes it for the unit reached so, not connected; nothing when another
    // row uses that address already or there is no address. Returns the row, or -1.
    int add_unit_row(const Remembered_unit &unit);
    // Rows for the units, as add_unit_row makes them, in time that grows with their number;
    // those past max_rows are left out. Returns how many were left out.
    int add_unit_rows(const QList<Remembered_unit> &units);
    // Connects every row not connected; failures are told together in one box.
    void connect_all_at_start();
    // How each row reaches its unit, in table order.
    QList<Remembered_unit> remembered_units() const;
    // Whether a link lost without the operator is tried again; switched off, rows trying stop.
    void set_reconnection(bool on);
    void set_reconnect_waits(int first_ms, int longest_ms);
    // Whether a row's link may start now; one that may not shows Connecting... and waits for
    // start_waiting_run.
    void set_start_gate(std::function<bool(const Dcct_thread *)> gate)
    {
        start_gate = std::move(gate);
    }
    // Starts the row's run held back by the gate, if it still waits.
    void start_waiting_run(int r);
    bool reconnecting(int r) const { return rows[size_t(r)]->reconnection->seeking(); }
    void change_address(int r);
    void connect_or_disconnect(int r);
    void open_setup(int r) { dialogs.open_setup(r); }
    void open_status(int r) { dialogs.open_status(r); }
    void open_monitor(int r) { dialogs.open_monitor(r); }
    void monitor_finished(int r) { dialogs.monitor_finished(r); }
    void remove_row(int r);
    void set_connection_state(int r, Connection_code error, bool is_conn);
    void update_status(int r, const Dcct_data &d);
    void show_text_cells(int r, const QString &model, const QString &name);
    // The row takes what its thread reports: false from Disconnect or an address change until
    // the next run starts.
    bool takes_reports(int r) const;
    // The unit as messages name it: its name, or its address before it has told one.
    QString unit_label(int r) const;
    // Shows the row's faces as its states give them (Row_face), and refreshes the tooltips and
    // accessible names of its buttons.
    void show_face(int r) override;
    // The reconnection that serves the rows: the acquisition reads and spends its plans.
    Link_reconnection &reconnection() { return reconnection_; }
    // The operator stopped the row's acquisition while its link is down.
    void cancel_resume(int r);
    // Ends every row's thread and waits for it; then nothing queued reaches a unit any more.
    void stop_all_threads();

signals:
    // Add New's broker way: the units picked there, with the login's password as typed.
    void remote_units_chosen(const QList<Link_address> &units, const QString &password);
    // A row was added or removed, or its address changed.
    void rows_changed();
    // A row whose link was lost reaches its unit again; resume: the unit acquired at the loss.
    void unit_reconnected(int r, bool resume);
    // The row no longer seeks the unit whose link was lost (Disconnect, a new address, the row
    // removed): an acquisition the loss cut short does not go on through it.
    void unit_released(const Dcct_thread *thread);

private:
    void place_add_new();
    // Tab goes through the row buttons row by row, left to right, and the Add New row last,
    // whatever order the buttons were made in.
    void order_tab_stops();
    void discard_cell_widget(int r, int column);
    void start_run(int r) override;
    void run_ended(Dcct_thread *thread);
    void let_go(int r);
    void show_disconnected(int r);
    void show_link_face(int r, bool is_conn);
    void describe_row(int r);
    int add_address_row(const Link_address &address, bool order_tabs = true);
    void note_failure_at_start(int r, const QString &text);
    // The row whose unit the address reaches, but the one of except; -1 when none.
    int row_using(const Link_address &address, const Dcct_thread *except) const;
    bool refuse_if_used(const Link_address &address, const Dcct_thread *except);
    // Another unit than the one lost answers at the row's address.
    void another_unit_answers(int r);
    // Counts the loss of a greeted link; true when the unit keeps closing the link soon after
    // each greeting.
    bool keeps_closing(int r);
    void give_up_on_closing_unit(int r);
    void stop_seeking(int r);
    void critical(const QString &title, const QString &text);
    QString unit_and_address(int r) const override;

    QTableWidget *table;
    QWidget *window;
    New_connection_dialog *connection_dialog;
    Live_plot *plot;
    QStatusBar *status_bar;
    Row_wiring *wiring;
    QPushButton *button_add_new = nullptr;
    QPointer<QPushButton> button_acquisition_all;
    // The rows that could not be connected at start, in one box.
    QPointer<QMessageBox> failures_at_start_box;
    QStringList failures_at_start;
    std::vector<std::unique_ptr<Unit_row>> rows;
    Link_reconnection reconnection_;
    std::function<bool(const Dcct_thread *)> start_gate;
    Retired_threads retired_threads;
    Row_dialogs dialogs;
};
