// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/main_window.h"
#include "ui_main_window.h"

#include "app/acquisition_control.h"
#include "app/event_log.h"
#include "app/event_log_dock.h"
#include "app/event_sources.h"
#include "app/file_drop.h"
#include "app/kept_window_view.h"
#include "app/loss_questions.h"
#include "app/package_origin.h"
#include "app/quit_guard.h"
#include "app/recording_control.h"
#include "app/remote_rows.h"
#include "app/table_columns.h"
#include "app/table_fit.h"
#include "dialogs/about_dialog.h"
#include "dialogs/change_log.h"
#include "dialogs/dialog_status.h"
#include "dialogs/monitor.h"
#include "dialogs/new_connection_dialog.h"
#include "dialogs/unit_text.h"
#include "link/connection_code.h"
#include "link/dcct_thread.h"
#include "plot/live_plot.h"
#include "plot/measure_tools.h"
#include "plot/plot_interaction.h"
#include "plot/plot_palette.h"
#include "plot/plot_settings.h"
#include "plot/recording_opener.h"
#include "plot/trace_look.h"
#include "record/recorder.h"
#include "resources/version.h"
#include "settings/viewer_settings.h"
#include "update/updates.h"

#include <QCloseEvent>
#include <QDir>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <utility>

namespace {
// A window that starts larger than the screen has its title bar or its table out of reach.
void fit_to_screen(QWidget *window)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QSize room = screen->availableSize();
    // What the window frame and a panel take, as far as a program can tell before it is shown.
    const QSize frame(16, 48);
    window->resize(window->size().boundedTo(room - frame).expandedTo(window->minimumSize()));
}

// The start-up check waits until the window has been drawn once, so that its
// message boxes have a visible parent: it runs after the second paint event (the first may
// come before the window is mapped), once per process.
bool painted_once = false;
bool startup_check_done = false;
} // namespace

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent), ui(new Ui::MainWindow)
{
    ui->setupUi(this);

    Column::lay_out(ui->tableWidget_dcct);
    new Table_fit(ui->tableWidget_dcct, {Column::stretched.begin(), Column::stretched.end()});
    describe_for_assistive_technology();
    fit_to_screen(this);

    // Any setting the store cannot keep is said once, whichever part of the program changed it.
    Viewer_settings::set_unsaved_notice(
        [window = QPointer<MainWindow>(this)](const QString &store_file) {
            if (window)
                window->settings_unsaved(store_file);
        });
    recording = new Recording_control(this, application_title());
    setup_event_log();
    connection_dialog = new New_connection_dialog(this);
    live_plot
        = new Live_plot(ui->customPlot, ui->statusBar, Plot_settings::memory_budget_bytes(), this);
    device_table = new Device_table(
        ui->tableWidget_dcct, this, connection_dialog, live_plot, ui->statusBar, this);
    remote_rows = new Remote_rows(*device_table, *recording->recorder(), recording->menu(), this);
    connect(device_table, &Device_table::remote_units_chosen, this, &MainWindow::add_remote_units);
    connect(device_table->add_new_button(), &QPushButton::clicked, this,
        &MainWindow::button_add_dcct_clicked);
    // The plot takes its batches from a bounded mailbox per unit: a busy window never holds a
    // unit's link back, and the recorder has every sample whatever the plot drops.
    acquisition = new Acquisition_control(*device_table, *live_plot, this, [this](Dcct_thread *t) {
        return connect_sink(t, this, this, Plot_settings::mailbox_samples());
    });
    setup_plot();
    quit_guard = new Quit_guard(this, *device_table, *acquisition, ui->statusBar);

    register_dcct_data_metatype();

    about_dialog = new AboutDialog(this);
    changelog_dialog = new ChangeLog(this);
    connect(ui->actionChangelog, &QAction::triggered, changelog_dialog, &QWidget::show);
    connect(ui->actionAbout, &QAction::triggered, about_dialog, &QWidget::show);

    ui->actionAutomatic_Updates_Enabled->setChecked(
        Viewer_settings().automatic_updates_enabled(!Updates::installed_tool_path().isEmpty()));

    updates = new Updates(this);

    restore_rows();
    kept_view().restore();
}

MainWindow::~MainWindow()
{
    // The rows go with the window, not by the operator: they stay remembered.
    disconnect(device_table, &Device_table::rows_changed, this, nullptr);
    // Threads first: nothing that a removal queues may reach a unit at shutdown.
    device_table->stop_all_threads();
    while (device_table->row_count() > 0) {
        device_table->remove_row(0);
        acquisition->row_removed(0);
    }
    delete ui;
}

void MainWindow::describe_for_assistive_technology()
{
    ui->tableWidget_dcct->setAccessibleName(tr("Units"));
    ui->tableWidget_dcct->setAccessibleDescription(
        tr("One row per unit: address, connection, setup, model, name, status, acquisition, "
           "monitor and removal; the last row adds a unit"));
    ui->customPlot->setAccessibleName(tr("Live plot"));
    ui->customPlot->setAccessibleDescription(
        tr("Current and temperatures of the units over time, and the recordings opened"));
}

void MainWindow::setup_event_log()
{
    event_log = new Event_log(
        QDir(recording->folder()).filePath(QStringLiteral("korvex-viewer-events.log")), this);
    events = new Event_sources(this, ui->statusBar, *event_log);
    event_log_dock = new Event_log_dock(*event_log, this);
    addDockWidget(Qt::BottomDockWidgetArea, event_log_dock);
    // Out of the way on a small screen until asked for.
    event_log_dock->hide();
    QMenu *view = menuBar()->addMenu(tr("&View"));
    view->setObjectName(QStringLiteral("menuView"));
    QAction *show_log = event_log_dock->toggleViewAction();
    show_log->setText(tr("&Event Log"));
    show_log->setObjectName(QStringLiteral("actionEvent_Log"));
    show_log->setShortcut(QKeySequence(QStringLiteral("Ctrl+L")));
    view->addAction(show_log);
    connect(recording->recorder(), &Recorder::file_state, this,
        [this](const Dcct_thread *unit, const QString &path, qint64, bool open) {
            const int r = device_table->row_of_thread(unit);
            events->recording(
                unit, r >= 0 ? device_table->name_and_address(r) : QString(), path, open);
        });
}

void MainWindow::restore_rows()
{
    const Viewer_settings settings;
    ui->actionConnect_Units_at_Start->setChecked(settings.connect_units_at_start());
    ui->actionReconnect_Lost_Links->setChecked(settings.reconnect_lost_links());
    device_table->set_reconnection(settings.reconnect_lost_links());
    device_table->set_reconnect_waits(
        settings.reconnect_first_delay_ms(), settings.reconnect_longest_delay_ms());
    connect(device_table, &Device_table::unit_released, this,
        [this](const Dcct_thread *thread) { recording->release(thread); });
    connect(device_table, &Device_table::unit_reconnected, this, [this](int r, bool resume) {
        events->link_restored(device_table->name_and_address(r));
        if (resume)
            acquisition->resume_acquisition(r);
    });

    // Rows past the table's maximum are not even read.
    const int left_out = qMax(0, settings.stored_unit_rows() - Device_table::max_rows);
    device_table->add_unit_rows(settings.unit_rows(Device_table::max_rows));
    connect(device_table, &Device_table::rows_changed, this, &MainWindow::remember_rows);
    if (left_out > 0) {
        QTimer::singleShot(0, this, [this, left_out] {
            auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("KORVEX Viewer"),
                QStringLiteral("Only the first %1 remembered rows were restored, as many as "
                               "the table holds; %2 more were left out.")
                    .arg(Device_table::max_rows)
                    .arg(left_out),
                QMessageBox::Ok, this);
            box->setTextFormat(Qt::PlainText);
            box->setWindowModality(Qt::NonModal);
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->show();
        });
    }
    if (settings.connect_units_at_start()) {
        // Once the window is up, so that the box of failures has it to stand on.
        QTimer::singleShot(0, device_table, &Device_table::connect_all_at_start);
    }
}

void MainWindow::remember_rows()
{
    Viewer_settings().set_unit_rows(device_table->remembered_units());
}

void MainWindow::setup_plot()
{
    live_plot->setup_plot();
    // An opened trace keeps at most what a live trace may hold under the plot's memory budget.
    recordings = new Recording_opener(
        ui->customPlot, ui->statusBar, live_plot->memory_budget().points_per_trace(), this);
    connect(ui->actionOpen_Recording, &QAction::triggered, recordings, &Recording_opener::open);
    connect(recordings, &Recording_opener::load_finished, this, [this] {
        if (!recordings_waiting.isEmpty())
            open_recordings(std::exchange(recordings_waiting, {}));
    });
    new File_drop(this, [this](const QStringList &files) { open_recordings(files); });
    connect(
        ui->actionClose_Recordings, &QAction::triggered, recordings, &Recording_opener::close_all);
    connect(recordings, &Recording_opener::traces_present, ui->actionClose_Recordings,
        &QAction::setEnabled);
    // The time axis keeps out of the time before the live traces' origin, but not out of
    // an opened recording's times.
    plot_interaction = new Plot_interaction(
        ui->customPlot,
        [plot = live_plot, opened = recordings] {
            const Recording_traces &traces = opened->traces();
            return traces.isEmpty() ? plot->start_time()
                                    : qMin(plot->start_time(), traces.earliest_key());
        },
        this);
    connect(plot_interaction, &Plot_interaction::follow_current_changed, live_plot,
        &Live_plot::set_follow_current);
    measure = new Measure_tools(ui->customPlot, this);
    plot_interaction->add_view_actions(measure->actions());
    trace_look = new Trace_look(ui->customPlot);
    new Plot_palette(ui->customPlot);
    plot_interaction->set_legend_entry_actions(
        [look = trace_look](QMenu *menu, QPoint pos) { look->add_legend_actions(menu, pos); });
}

int MainWindow::row_count() const
{
    return device_table->row_count();
}

QList<Dcct_thread *> MainWindow::dcct_threads() const
{
    QList<Dcct_thread *> threads;
    for (int r = 0; r < device_table->row_count(); ++r)
        threads.append(device_table->row(r).thread);
    return threads;
}

double MainWindow::start_time() const
{
    return live_plot->start_time();
}

bool MainWindow::synchronised_start() const
{
    return acquisition->synchronised_start();
}

void MainWindow::open_recordings(const QStringList &files)
{
    if (files.isEmpty())
        return;
    if (recordings->loading())
        recordings_waiting += files;
    else
        recordings->open_files(files);
}

void MainWindow::bring_to_front()
{
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

void MainWindow::wire_row(Unit_row &row)
{
    Dcct_thread *thread = row.thread;
    // A remote unit is recorded by its node, and here only when asked for.
    if (Remote_rows::is_remote(thread))
        remote_rows->wire_row(row);
    else
        recording->attach(thread);
    connect(thread, &Dcct_thread::connection_changed, this, &MainWindow::set_connection_state,
        Qt::QueuedConnection);
    connect(thread, &Dcct_thread::status_updated, this, &MainWindow::update_status,
        Qt::QueuedConnection);
    connect(thread, &Dcct_thread::korvex_is_acquiring, this, &MainWindow::korvex_acquiring,
        Qt::QueuedConnection);
    connect(thread, &Dcct_thread::korvex_start_acquire, this, &MainWindow::acquisition_ON_is_OK,
        Qt::QueuedConnection);
    connect(thread, &Dcct_thread::korvex_stop_acquire, this, &MainWindow::stop_answered,
        Qt::QueuedConnection);
    connect(thread, &Dcct_thread::status_updated, row.status_dialog,
        &Dialog_status::update_data_status_dialog, Qt::QueuedConnection);
    connect(row.monitor_dialog, &QDialog::finished, this, &MainWindow::monitor_finished);

    connect(
        row.ip_com_button, &QPushButton::clicked, this, &MainWindow::ip_com_port_button_clicked);
    connect(row.connect_button, &QPushButton::clicked, this, &MainWindow::button_connect_clicked);
    connect(
        row.configure_button, &QPushButton::clicked, this, &MainWindow::button_configure_clicked);
    connect(row.status_button, &QPushButton::clicked, this, &MainWindow::button_status_clicked);
    connect(row.acquisition_button, &QPushButton::clicked, this,
        &MainWindow::button_acquisition_clicked);
    connect(row.monitor_button, &QPushButton::clicked, this, &MainWindow::button_monitor_clicked);
    connect(row.cancel_button, &QPushButton::clicked, this, &MainWindow::button_cancel_clicked);
}

void MainWindow::wire_acquisition_all(QPushButton *button)
{
    connect(button, &QPushButton::clicked, this, &MainWindow::button_acquisition_all_clicked);
    // A new button shows what the units do, not a fresh start.
    acquisition->check_all_are_acquiring();
}

int MainWindow::row_of_sending_button() const
{
    return device_table->row_of_button(sender());
}

int MainWindow::row_of_sending_thread() const
{
    return device_table->row_of_thread(sender());
}

void MainWindow::add_remote_units(const QList<Link_address> &units, const QString &password)
{
    for (const Link_address &unit : units) {
        if (!unit.is_broker())
            continue;
        remote_rows->password_typed(unit.broker_endpoint(), password);
        device_table->add_chosen_row(unit);
    }
}

void MainWindow::button_add_dcct_clicked()
{
    device_table->add_row();
}

void MainWindow::button_connect_clicked()
{
    if (const int r = row_of_sending_button(); r >= 0)
        device_table->connect_or_disconnect(r);
}

void MainWindow::ip_com_port_button_clicked()
{
    if (const int r = row_of_sending_button(); r >= 0)
        device_table->change_address(r);
}

void MainWindow::button_cancel_clicked()
{
    int r = row_of_sending_button();
    if (r < 0)
        return;
    if (acquisition->synchronised_start()) {
        QMessageBox::critical(
            this, tr("Acquisition"), tr("Not allow in multiple acquisition in progress"));
        return;
    }
    const Dcct_thread *thread = device_table->row(r).thread;
    if (thread->is_connected) {
        const Row_handle handle = device_table->handle(r);
        if (!Loss_questions::confirm_row_removal(
                this, device_table->name_and_address(r), thread->snapshot().acquiring))
            return;
        // The question ran an event loop: the row may have moved, or gone.
        r = device_table->row_of(handle);
        if (r < 0)
            return;
    }
    device_table->remove_row(r);
    acquisition->row_removed(r);
}

void MainWindow::button_configure_clicked()
{
    if (const int r = row_of_sending_button(); r >= 0)
        device_table->open_setup(r);
}

void MainWindow::button_acquisition_clicked()
{
    if (const int r = row_of_sending_button(); r >= 0)
        acquisition->acquisition_clicked(r);
}

void MainWindow::button_status_clicked()
{
    if (const int r = row_of_sending_button(); r >= 0)
        device_table->open_status(r);
}

void MainWindow::button_acquisition_all_clicked()
{
    acquisition->acquisition_all_clicked();
}

void MainWindow::button_monitor_clicked()
{
    if (const int r = row_of_sending_button(); r >= 0)
        device_table->open_monitor(r);
}

void MainWindow::monitor_finished()
{
    if (const int r = device_table->row_of_monitor(sender()); r >= 0)
        device_table->monitor_finished(r);
}

void MainWindow::set_connection_state(Connection_code error, bool is_conn)
{
    Dcct_thread *thread = qobject_cast<Dcct_thread *>(sender());
    int r = device_table->row_of_thread(thread);
    if (r < 0)
        return;
    const Row_handle handle = device_table->handle(r);
    // A link that was up and goes away without the operator is a loss.
    const Unit_row &u = device_table->row(r);
    const bool was_up = u.link->link_up() && u.link->takes_reports() && !u.reconnection->seeking()
        && thread->greeted;
    const QString unit = device_table->name_and_address(r);
    device_table->set_connection_state(r, error, is_conn);
    if (was_up && !is_conn) {
        const QString why = connection_error_text(error);
        events->link_lost(unit, why.isEmpty() ? tr("Connection Lost") : why);
    }
    // A box shown for the error ran an event loop; the row may have moved or gone.
    r = device_table->row_of(handle);
    if (r >= 0)
        acquisition->connection_changed(r, is_conn);
}

void MainWindow::update_data(const Sample_batch &batch)
{
    // A batch still waiting from a removed row has no row any more.
    if (const int r = device_table->row_of_thread(batch.unit); r >= 0)
        acquisition->plot_batch(r, batch);
}

void MainWindow::take_batch(const Sample_batch &batch)
{
    update_data(batch);
}

void MainWindow::batches_dropped(const Dcct_thread *unit, const QString &unit_name, qint64 samples)
{
    if (device_table->row_of_thread(unit) >= 0)
        live_plot->report_fallen_behind(unit_name, samples);
}

// A run that the row has let go (Disconnect, address change) no longer speaks for it.
void MainWindow::update_status(const Dcct_data &data)
{
    if (const int r = row_of_sending_thread(); r >= 0 && device_table->takes_reports(r)) {
        const Dcct_thread *thread = device_table->row(r).thread;
        if (data.alarm_active && !alarmed.contains(thread))
            events->alarm(device_table->name_and_address(r), tr("Alarm"));
        if (data.alarm_active)
            alarmed.insert(thread);
        else
            alarmed.remove(thread);
        device_table->update_status(r, data);
        // The monitor is named by its unit as soon as the row knows the name.
        if (!data.korvex_name.isEmpty() && data.korvex_name != QLatin1String("-"))
            device_table->row(r).monitor_dialog->setWindowTitle(
                Unit_text::title(data.korvex_name) + QStringLiteral(" Monitor"));
        acquisition->status_arrived(r, data);
    }
}

void MainWindow::korvex_acquiring(const Dcct_data &data)
{
    if (const int r = row_of_sending_thread(); r >= 0 && device_table->takes_reports(r))
        acquisition->korvex_acquiring(r, data);
}

void MainWindow::acquisition_ON_is_OK(const Dcct_data &data)
{
    if (const int r = row_of_sending_thread(); r >= 0 && device_table->takes_reports(r))
        acquisition->start_answered(r, data);
}

void MainWindow::stop_answered(const Dcct_data &data)
{
    if (const int r = row_of_sending_thread(); r >= 0 && device_table->takes_reports(r))
        acquisition->stop_answered(r, data);
}

void MainWindow::check_all_are_acquiring()
{
    acquisition->check_all_are_acquiring();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (quit_guard->may_close())
        QMainWindow::closeEvent(event);
    else
        event->ignore();
}

Kept_window_view MainWindow::kept_view()
{
    return {this, ui->splitter, ui->customPlot, live_plot, plot_interaction, trace_look, measure};
}

bool MainWindow::event(QEvent *event)
{
    if (event->type() == QEvent::Close)
        kept_view().keep();
    const bool handled = QMainWindow::event(event);
    if (event->type() == QEvent::Paint && !startup_check_done) {
        if (!painted_once) {
            painted_once = true;
            // Qt 5 paints a window twice as it is shown, Qt 6 once: the second paint is asked
            // for, so that the check follows the first drawing with either.
            update();
        } else {
            startup_check_done = true;
            // A modal box must not open inside the paint handler, so the check
            // itself runs as soon as the handler has returned.
            QTimer::singleShot(0, this, &MainWindow::run_startup_update_check);
        }
    }
    return handled;
}

void MainWindow::run_startup_update_check()
{
    // The system's package manager looks for updates of a packaged program.
    if (installed_by_package_manager())
        return;
    updates->checkUpdates(ui->actionAutomatic_Updates_Enabled->isChecked(), true);
}

void MainWindow::on_actionCheck_for_Updates_triggered()
{
    if (installed_by_package_manager()) {
        QMessageBox::information(this, tr("Updates"),
            tr("KORVEX Viewer was installed from the system's packages: its updates come with "
               "the system's package manager."));
        return;
    }
    // Asked for: the automatic setting only governs the check at start.
    updates->checkUpdates(true, false);
}

void MainWindow::on_actionWebsite_Updates_triggered()
{
    updates->open_repository_page();
}

void MainWindow::on_actionAutomatic_Updates_Enabled_triggered()
{
    Viewer_settings().set_automatic_updates_enabled(
        ui->actionAutomatic_Updates_Enabled->isChecked());
}

void MainWindow::settings_unsaved(const QString &store_file)
{
    if (told_settings_unsaved)
        return;
    told_settings_unsaved = true;
    // After the step that changed the setting, not in the middle of it (a save, a removal).
    QTimer::singleShot(0, this, [this, store_file] {
        QMessageBox box(QMessageBox::Warning, tr("KORVEX Viewer"),
            tr("The settings cannot be saved in %1. Changes last only until the program ends.")
                .arg(QDir::toNativeSeparators(store_file)),
            QMessageBox::Ok, this);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    });
}

void MainWindow::on_actionAutomatic_Updates_Enabled_changed()
{
    // A check the operator asks for runs whatever the automatic setting says.
    ui->actionCheck_for_Updates->setEnabled(true);
}

void MainWindow::on_actionConnect_Units_at_Start_triggered()
{
    Viewer_settings().set_connect_units_at_start(ui->actionConnect_Units_at_Start->isChecked());
}

void MainWindow::on_actionReconnect_Lost_Links_triggered()
{
    const bool on = ui->actionReconnect_Lost_Links->isChecked();
    Viewer_settings().set_reconnect_lost_links(on);
    device_table->set_reconnection(on);
}
