// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/device_table.h"
#include "app/kept_window_view.h"
#include "link/batch_sink.h"
#include "link/connection_code.h"
#include "link/dcct_data.h"
#include "link/sample_batch.h"

#include <QList>
#include <QMainWindow>
#include <QSet>
#include <QStringList>

class AboutDialog;
class Acquisition_control;
class ChangeLog;
class Dcct_thread;
class Event_log;
class Event_log_dock;
class Event_sources;
class Live_plot;
class Measure_tools;
class Trace_look;
class New_connection_dialog;
class Plot_interaction;
class Quit_guard;
class Recording_control;
class Recording_opener;
class Remote_rows;
class QCloseEvent;
class QEvent;
class QPushButton;
class Updates;

namespace Ui {
class MainWindow;
}

// The one main window: the live plot above the table of units. It wires the table, the plot and
// the acquisition control to the form and to each row's thread; the work is theirs.
class MainWindow : public QMainWindow, private Row_wiring, private Batch_sink
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    int row_count() const;
    QList<Dcct_thread *> dcct_threads() const;
    double start_time() const;
    Recording_control *recording_control() const { return recording; }
    const Recording_opener &recording_opener() const { return *recordings; }
    const Event_log &events_told() const { return *event_log; }
    bool synchronised_start() const;

    // Opens recordings as "Open Recording..." does; files that come while others load are
    // opened after them.
    void open_recordings(const QStringList &files);
    // Rows for units a node serves through a broker, as Add New's broker way adds them, their
    // login's password with them; units other rows use already are told and left out.
    void add_remote_units(const QList<Link_address> &units, const QString &password);
    // Shows the window in front of the others, as asked by a second start of the program.
    void bring_to_front();

protected:
    bool event(QEvent *event) override;
    // Quitting while units acquire asks first, then stops them and closes once they answered.
    void closeEvent(QCloseEvent *event) override;

private slots:
    void button_add_dcct_clicked();
    void button_connect_clicked();
    void ip_com_port_button_clicked();
    void button_cancel_clicked();
    void button_configure_clicked();
    void button_acquisition_clicked();
    void button_status_clicked();
    void button_acquisition_all_clicked();
    void button_monitor_clicked();
    void monitor_finished();
    void set_connection_state(Connection_code error, bool is_conn);
    void update_data(const Sample_batch &batch);
    void update_status(const Dcct_data &data);
    void korvex_acquiring(const Dcct_data &data);
    void acquisition_ON_is_OK(const Dcct_data &data);
    void stop_answered(const Dcct_data &data);
    void check_all_are_acquiring();
    void on_actionCheck_for_Updates_triggered();
    void on_actionWebsite_Updates_triggered();
    void on_actionAutomatic_Updates_Enabled_triggered();
    void on_actionAutomatic_Updates_Enabled_changed();
    void on_actionConnect_Units_at_Start_triggered();
    void on_actionReconnect_Lost_Links_triggered();

private:
    void wire_row(Unit_row &row) override;
    void wire_acquisition_all(QPushButton *button) override;
    void setup_plot();
    void run_startup_update_check();
    void restore_rows();
    // The view as the operator left it: kept when the window closes, restored when it opens.
    Kept_window_view kept_view();
    void remember_rows();
    int row_of_sending_button() const;
    int row_of_sending_thread() const;
    // The plot's side of each acquiring row's mailbox.
    void take_batch(const Sample_batch &batch) override;
    void batches_dropped(
        const Dcct_thread *unit, const QString &unit_name, qint64 samples) override;

    Ui::MainWindow *ui;
    New_connection_dialog *connection_dialog = nullptr;
    Live_plot *live_plot = nullptr;
    Plot_interaction *plot_interaction = nullptr;
    Measure_tools *measure = nullptr;
    Trace_look *trace_look = nullptr;
    Recording_opener *recordings = nullptr;
    Device_table *device_table = nullptr;
    Acquisition_control *acquisition = nullptr;
    Recording_control *recording = nullptr;
    Remote_rows *remote_rows = nullptr;
    AboutDialog *about_dialog = nullptr;
    ChangeLog *changelog_dialog = nullptr;
    Updates *updates = nullptr;
    QStringList recordings_waiting;
    Event_log *event_log = nullptr;
    Event_log_dock *event_log_dock = nullptr;
    Event_sources *events = nullptr;
    // The units whose alarm the last status showed, to tell each alarm once as it comes.
    QSet<const Dcct_thread *> alarmed;
    void setup_event_log();
    void describe_for_assistive_technology();
    Quit_guard *quit_guard = nullptr;
    // A settings file that cannot be written is reported once, not at every change.
    bool told_settings_unsaved = false;
    void settings_unsaved(const QString &store_file);
};
