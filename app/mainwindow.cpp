#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "aboutdialog.h"
#include "changelog.h"
#include "dcct_data.h"
#include "update_settings.h"
#include "updates.h"

#include <QDesktopServices>
#include <QEvent>
#include <QHeaderView>
#include <QPushButton>
#include <QTimer>

namespace {
// The start-up check waits until the window has been drawn once, so that its
// message boxes have a visible parent. It runs once per process.
int paint_count = 0;
bool startup_check_done = false;
} // namespace

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent), ui(new Ui::MainWindow)
{
    ui->setupUi(this);

    QHeaderView *header = ui->tableWidget_dcct->horizontalHeader();
    for (int column : {0, 3, 4})
        header->setSectionResizeMode(column, QHeaderView::Stretch);

    button_add_new = new QPushButton(QStringLiteral("Add New"), this);
    row_count = 0;
    ui->tableWidget_dcct->setCellWidget(0, 0, button_add_new);

    register_dcct_data_metatype();

    about_dialog = new AboutDialog(this);
    changelog_dialog = new ChangeLog(this);
    connect(ui->actionChangelog, &QAction::triggered, changelog_dialog, &QWidget::show);
    connect(ui->actionAbout, &QAction::triggered, about_dialog, &QWidget::show);

    ui->actionAutomatic_Updates_Enabled->setChecked(Update_settings::automatic_updates_enabled());

    updates = new Updates(this);
}

MainWindow::~MainWindow()
{
    delete ui;
}

// The base class handles the event first, so a paint is counted once it has been done. The first
// paint sets paint_count to 1, the second sets the flag and queues the check, and later paints do
// nothing here.
bool MainWindow::event(QEvent *event)
{
    const bool handled = QMainWindow::event(event);
    if (event->type() == QEvent::Paint && !startup_check_done) {
        if (paint_count == 0) {
            paint_count = 1;
        } else {
            startup_check_done = true;
            paint_count = 2;
            // A modal box must not open inside the paint handler, so the check
            // itself runs as soon as the handler has returned.
            QTimer::singleShot(0, this, &MainWindow::run_startup_update_check);
        }
    }
    return handled;
}

// Differs from the menu's check only in the second argument: true at start-up, false when the
// operator asks.
void MainWindow::run_startup_update_check()
{
    updates->checkUpdates(ui->actionAutomatic_Updates_Enabled->isChecked(), true);
}

// setupUi connects the on_action slots by their names, so renaming an action in the form without
// its slot leaves the menu entry without effect, and the compiler does not notice.
void MainWindow::on_actionCheck_for_Updates_triggered()
{
    updates->checkUpdates(ui->actionAutomatic_Updates_Enabled->isChecked(), false);
}

void MainWindow::on_actionWebsite_Updates_triggered()
{
    QDesktopServices::openUrl(Update_settings::repository_page());
}

void MainWindow::on_actionAutomatic_Updates_Enabled_triggered()
{
    Update_settings::set_automatic_updates_enabled(
        ui->actionAutomatic_Updates_Enabled->isChecked());
}

// Unlike triggered, changed also follows setChecked, so the manual check is enabled or disabled in
// step when the constructor sets the mark.
void MainWindow::on_actionAutomatic_Updates_Enabled_changed()
{
    ui->actionCheck_for_Updates->setEnabled(ui->actionAutomatic_Updates_Enabled->isChecked());
}
