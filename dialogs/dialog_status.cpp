// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/dialog_status.h"
#include "ui_dialog_status.h"

#include "dialogs/unit_text.h"
#include "link/dcct_thread.h"

#include <QEvent>
#include <QMessageBox>

Dialog_status::Dialog_status(Dcct_thread *thread, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::Dialog_status>()), thread(thread)
{
    ui->setupUi(this);
    Unit_text::make_labels_plain(this);
    // Indicators, not controls: only the unit's state sets them.
    for (QRadioButton *indicator : findChildren<QRadioButton *>()) {
        indicator->setFocusPolicy(Qt::NoFocus);
        indicator->installEventFilter(this);
    }
    // Queued like the records, so a loss is seen before the reset record sent with it.
    if (thread)
        connect(thread, &Dcct_thread::connection_changed, this, &Dialog_status::link_changed,
            Qt::QueuedConnection);
}

void Dialog_status::link_changed(Connection_code, bool connected)
{
    link_down = !connected;
    show_title();
}

void Dialog_status::show_title()
{
    if (unit_name.isNull())
        return;
    // Distinct from the same unit's monitor window.
    setWindowTitle(Unit_text::title(unit_name)
        + (link_down ? QStringLiteral(" Status - disconnected") : QStringLiteral(" Status")));
}

bool Dialog_status::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return true;
    default:
        return QDialog::eventFilter(watched, event);
    }
}

Dialog_status::~Dialog_status() = default;

void Dialog_status::hide_reset_button()
{
    ui->pushButton_reset->setVisible(false);
}

void Dialog_status::show_reset_button()
{
    ui->pushButton_reset->setVisible(true);
}

void Dialog_status::update_data_status_dialog(const Dcct_data &data)
{
    // A lost link's record holds reset values, not the unit's flags: the last ones stay.
    if (link_down)
        return;
    const bool error = data.error;
    ui->radioButton_sd_mount_err->setChecked(error && data.sd_mount_error);
    ui->radioButton_sd_err->setChecked(error && data.sd_error);
    ui->radioButton_sd_full->setChecked(error && data.sd_full);
    ui->radioButton_buff_of->setChecked(error && data.buffer_overflow);
    ui->radioButton_head_fault->setChecked(error && data.dcct_fault);
    ui->radioButton_head_match->setChecked(error && data.dcct_not_matched);
    ui->radioButton_adc_temp->setChecked(!data.korvex_ready);
    ui->radioButton_alarm_up->setChecked(data.alarm_active && data.alarm_over);
    ui->radioButton_alarm_down->setChecked(data.alarm_active && !data.alarm_over);
    unit_name = data.korvex_name;
    show_title();
}

void Dialog_status::on_pushButton_reset_clicked()
{
    // Commands queued while the link is down would be sent at the next connection, long after
    // the operator asked; a removed row's thread is gone altogether.
    if (!thread || !thread->is_connected) {
        QMessageBox::warning(this, QStringLiteral("KORVEX Viewer"), tr("Connect to KORVEX first"));
        return;
    }
    thread->enqueue_command(Command_id::clear_errors);
    thread->enqueue_command(Command_id::set_alarm, QStringLiteral("CLR"));
    thread->enqueue_command(Command_id::query_status);
}
