// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/connection_code.h"
#include "link/dcct_data.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class Dcct_thread;

namespace Ui {
class Dialog_status;
}

// A unit's error and alarm indicators, with the reset of both.
class Dialog_status : public QDialog
{
    Q_OBJECT

public:
    Dialog_status(Dcct_thread *thread, QWidget *parent = nullptr);
    ~Dialog_status() override;

    void hide_reset_button();
    void show_reset_button();

public slots:
    void update_data_status_dialog(const Dcct_data &data);

protected:
    // Keeps the operator's clicks and keys off the indicators.
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void on_pushButton_reset_clicked();
    void link_changed(Connection_code code, bool connected);

private:
    void show_title();

    QString unit_name;
    bool link_down = false;
    std::unique_ptr<Ui::Dialog_status> ui;
    // The row's thread outlives a disconnection but not the row: the window deletes it after
    // the row is removed, while this dialog lives on, closed.
    QPointer<Dcct_thread> thread;
};
