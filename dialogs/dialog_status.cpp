#include "dialog_status.h"
#include "ui_dialog_status.h"

#include "dcct_thread.h"

#include <QMessageBox>

namespace {

constexpr int command_clear_errors = 83; // err:clr
constexpr int command_alarm = 41; // alarm:<argument>
constexpr int command_status = 80; // status:?

} // namespace

Dialog_status::Dialog_status(Dcct_thread *thread, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::Dialog_status>()), thread(thread)
{
    ui->setupUi(this);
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

void Dialog_status::update_data_status_dialog(Dcct_data data)
{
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
    setWindowTitle(data.korvex_name);
}

void Dialog_status::on_pushButton_reset_clicked()
{
    // Commands queued while the link is down would be sent at the next connection, long after
    // the operator asked; a removed row's thread is gone altogether.
    if (!thread || !thread->is_connected) {
        QMessageBox::warning(this, QStringLiteral("KORVEX Viewer"), tr("Connect to KORVEX first"));
        return;
    }
    thread->enqueue_command(command_clear_errors);
    thread->enqueue_command(command_alarm, QStringLiteral("CLR"));
    thread->enqueue_command(command_status);
}
