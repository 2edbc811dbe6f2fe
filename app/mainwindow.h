#pragma once

#include <QMainWindow>

class AboutDialog;
class ChangeLog;
class QEvent;
class QPushButton;
class Updates;

namespace Ui {
class MainWindow;
}

// The one main window: the live plot above the table of units.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

protected:
    bool event(QEvent *event) override;

private slots:
    void on_actionCheck_for_Updates_triggered();
    void on_actionWebsite_Updates_triggered();
    void on_actionAutomatic_Updates_Enabled_triggered();
    void on_actionAutomatic_Updates_Enabled_changed();

private:
    void run_startup_update_check();

    Ui::MainWindow *ui;
    QPushButton *button_add_new = nullptr;
    int row_count = 0;
    AboutDialog *about_dialog = nullptr;
    ChangeLog *changelog_dialog = nullptr;
    Updates *updates = nullptr;
};
