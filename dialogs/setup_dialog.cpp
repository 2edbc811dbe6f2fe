// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/setup_dialog.h"

#include "dialogs/dialog_password.h"
#include "dialogs/head_model.h"
#include "dialogs/ipv4_text.h"
#include "dialogs/ipv4_validator.h"
#include "dialogs/sd_card_tab.h"
#include "dialogs/setup_arguments.h"
#include "dialogs/setup_readback.h"
#include "dialogs/unit_text.h"
#include "link/dcct_thread.h"
#include "ui_setup_dialog.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace arg = Setup_arguments;

namespace {
// Runs the setup window of a connected unit: an apply button turns fields into commands queued on
// the link thread and then asks for the values back. The usual path is enqueue_command, expect
// with a check, then finish, which starts the progress bar and queues the queries. The answer
// comes later as a Dcct_data record in update_status_conf_dialog, which refills the fields, judges
// the waiting checks and takes a new baseline for the question in reject. While link_down is set,
// records are ignored and the settings stay disabled; a reconnect starts a full refresh.
const QString program_name = QStringLiteral("KORVEX Viewer");
// Position of the page in the form's tab widget. The tab is enabled and disabled by this number,
// so it has to follow the page order there.
constexpr int calibration_tab = 4;
constexpr int progress_before_answer = 95;

} // namespace

namespace {
// A number the unit gave back, compared with the one sent at the precision it was sent with.
bool same_number(const QString &unit_text, double sent, double tolerance)
{
    // Text that is not a number never matches, so such an answer counts as refused. With a
    // tolerance of 0.05, "50.04" matches a sent 50 and "50.1" does not.
    bool ok = false;
    const double value = unit_text.toDouble(&ok);
    return ok && std::abs(value - sent) <= tolerance;
}

// The quotes keep an empty text or a trailing blank visible in the outcome line.
QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}
} // namespace

Setup_dialog::Setup_dialog(Dcct_thread *unit, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::Setup_dialog>()), unit(unit)
{
    ui->setupUi(this);
    Unit_text::make_labels_plain(this);
    // Enter finishes typing in a field; it must not press a button, let alone one on another
    // tab that sends something to the unit.
    for (QPushButton *button : findChildren<QPushButton *>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    password_dialog = new Dialog_password(this);
    readback = std::make_unique<Setup_readback>(*ui);
    sd_card = std::make_unique<Sd_card_tab>(
        *ui, unit, this, [this](int factor) { start_progress(factor); });

    progressTimer = new QTimer(this);
    progressTimer->setObjectName(QStringLiteral("progressTimer"));
    connect(progressTimer, &QTimer::timeout, this, &Setup_dialog::progress_bar_update);
    readback_watch = new QTimer(this);
    readback_watch->setInterval(250);
    connect(readback_watch, &QTimer::timeout, this, [this] { show_unanswered(true); });

    QRegularExpressionValidator *ipv4 = make_ipv4_validator(this);
    ui->lineEdit_new_ipAddress->setValidator(ipv4);
    ui->lineEdit_new_subNet->setValidator(ipv4);
    ui->lineEdit_new_gateway->setValidator(ipv4);

    ui->dateEdit_date->setDate(QDate(1978, 4, 11));
    ui->timeEdit_time->setTime(QTime(0, 0, 0, 0));
    ui->progressBar_refresh->setValue(0);
    ui->progressBar_refresh->hide();

    connect(
        ui->radioButton_datalogger, &QRadioButton::toggled, this, &Setup_dialog::toggle_datalogger);
    connect(ui->radioButton_scope, &QRadioButton::toggled, this, &Setup_dialog::toggle_datalogger);
    connect(ui->spinBox_ts, &QSpinBox::editingFinished, this, &Setup_dialog::chack_ts_value);
    connect(ui->spinBox_ts, qOverload<int>(&QSpinBox::valueChanged), this,
        [this] { ts_value_warned = -1; });
    connect(ui->checkBox_trig_enable, &QCheckBox::toggled, this, &Setup_dialog::toggle_trigger);
    connect(ui->checkBox_alarm, &QCheckBox::toggled, this, &Setup_dialog::toggle_alarm);
    // clicked, not toggled: only the operator's click asks the question, never a read-back.
    connect(ui->checkBox_save_to_SD, &QCheckBox::clicked, this, &Setup_dialog::ask_for_unmount);

    toggle_alarm(false);
    toggle_trigger(false);
    on_pushButton_refresh_clicked();

    // Only what the unit can take is typed: a character outside printable ASCII would go out
    // as '?'.
    auto *unit_characters = new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[\\x20-\\x7e]*")), this);
    for (QLineEdit *edit : {ui->lineEdit_korvex_name, ui->lineEdit_korvex_des,
             ui->lineEdit_dcct_des, ui->lineEdit_dcct_model_sn})
        edit->setValidator(unit_characters);

    ui->label_link_state->hide();
    // The window opens the dialog on a connected unit only; what matters is a loss while it is
    // open. Queued like the records, so the loss is seen before the reset record sent with it.
    connect(unit, &Dcct_thread::connection_changed, this, &Setup_dialog::link_changed,
        Qt::QueuedConnection);
    connect(unit, &Dcct_thread::sd_read_progress, this, &Setup_dialog::sd_read_progress,
        Qt::QueuedConnection);

    ui->tabWidget->setTabEnabled(calibration_tab, false);
    ui->checkBox_ACQ_ADC_T->hide();
    ui->checkBox_ACQ_ADC_T->setEnabled(true);

    ui->comboBox_dcct_model->addItems(Head_model::names());
}

// Defined here because deleting the form, the read-back and the SD tab through their pointers
// needs the complete types, which this file includes.
Setup_dialog::~Setup_dialog() = default;

void Setup_dialog::update_status_conf_dialog(const Dcct_data &data)
{
    // After a loss the record holds its reset values, not the unit's settings.
    if (link_down)
        return;
    passwordOn = data.password_on;
    show_password_state();
    readback->show_identity_and_clock(data);
    sd_card->show(data);
    readback->show_settings(data);
    show_outcomes(data);
    settings_applied = settings_shown();
    ui->progressBar_refresh->hide();
    ui->progressBar_refresh->setValue(0);
    readback_watch->stop();
    show_unanswered(false);
}

void Setup_dialog::show_unanswered(bool waiting)
{
    if (link_down)
        return;
    const int missed = unit->unanswered_exchanges.load() - unanswered_before;
    if (missed <= 0) {
        if (!waiting)
            ui->label_link_state->hide();
        return;
    }
    ui->label_link_state->setText(
        (waiting ? QStringLiteral("Waiting for the unit: %1 request(s) got no answer so far. ")
                 : QStringLiteral("The unit did not answer %1 request(s). "))
            .arg(missed)
        + QStringLiteral("The fields they fill show what was read before."));
    ui->label_link_state->show();
}

void Setup_dialog::show_password_state()
{
    ui->checkBox_ACQ_ADC_T->setVisible(passwordOn);
    ui->tabWidget->setTabEnabled(calibration_tab, passwordOn);
    ui->pushButton_password->setText(passwordOn ? tr("Reset Password") : tr("Set Password"));
}

void Setup_dialog::update_file_read_dialog(const Dcct_data &data)
{
    sd_card->save_read_file(data);
}

void Setup_dialog::link_changed(Connection_code, bool connected)
{
    if (connected == !link_down)
        return;
    if (!connected) {
        show_link_lost();
        sd_card->link_lost();
        return;
    }
    link_down = false;
    ui->label_link_state->hide();
    for (QWidget *widget : settings_widgets())
        widget->setEnabled(true);
    // The requests the loss cut short are not the unit's silence.
    unanswered_before = unit->unanswered_exchanges.load();
    on_pushButton_refresh_clicked();
}

void Setup_dialog::show_link_lost()
{
    link_down = true;
    readback_watch->stop();
    progressTimer->stop();
    ui->progressBar_refresh->hide();
    ui->progressBar_refresh->setValue(0);
    ui->label_link_state->setText(QStringLiteral(
        "KORVEX disconnected: the settings shown are the last ones read. Nothing can be applied "
        "until the unit is connected again."));
    ui->label_link_state->show();
    for (QWidget *widget : settings_widgets())
        widget->setEnabled(false);
}

// The widgets locked during a loss. Disabling the tab widget also disables everything on its
// pages, so single fields need no entry here.
QList<QWidget *> Setup_dialog::settings_widgets() const
{
    return {ui->tabWidget, ui->pushButton_refresh, ui->pushButton_password};
}

void Setup_dialog::start_progress(int factor)
{
    unanswered_before = unit->unanswered_exchanges.load();
    readback_watch->start();
    // Factors and queue lengths come from unit-given sizes; the product must stay an int.
    const qint64 estimate
        = qint64(std::max(factor, 0)) * unit->queue_length() * std::max(unit->period, 0);
    estimateMs = int(std::min<qint64>(estimate, std::numeric_limits<int>::max()));
    progressTimer->start(estimateMs / 20);
    ui->progressBar_refresh->setRange(0, 100);
    ui->progressBar_refresh->setValue(0);
    ui->progressBar_refresh->show();
}

void Setup_dialog::sd_read_progress(qint64 received, qint64 expected)
{
    // The signal is queued, so progress sent before the loss can still arrive after it and would
    // bring the hidden bar back.
    if (link_down)
        return;
    // The read's own figures replace any estimate.
    progressTimer->stop();
    sd_card->show_read_progress(received, expected);
}

void Setup_dialog::progress_bar_update()
{
    // Only the read-back completes the bar: a silent unit leaves it short of full.
    if (ui->progressBar_refresh->value() >= progress_before_answer)
        progressTimer->stop();
    else
        ui->progressBar_refresh->setValue(ui->progressBar_refresh->value() + 5);
}

void Setup_dialog::send(Command_id id, const QString &argument)
{
    sent_by_action.append(id);
    unit->enqueue_command(id, argument);
}

void Setup_dialog::send(Command_id id)
{
    sent_by_action.append(id);
    unit->enqueue_command(id);
}

void Setup_dialog::finish(int factor, std::initializer_list<Command_id> queries)
{
    sent_by_action.clear();
    // What was just applied is no longer an edit to lose; the read-back will say whether it was
    // taken.
    if (!settings_applied.isEmpty())
        settings_applied = settings_shown();
    start_progress(factor);
    for (Command_id query : queries)
        unit->enqueue_command(query);
}

// Collects what the settings fields show, as text under each widget's object name, so that two
// states can be compared with a plain map comparison. A new field on a tab is picked up without
// further code if it is one of the kinds handled below; two fields with the same name would
// overwrite each other.
QMap<QString, QString> Setup_dialog::settings_shown() const
{
    QMap<QString, QString> shown;
    for (QWidget *widget : ui->tabWidget->findChildren<QWidget *>()) {
        QString value;
        if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
            // A spin box's own line edit is read through the box.
            if (qobject_cast<QAbstractSpinBox *>(edit->parentWidget()))
                continue;
            value = edit->text();
        } else if (auto *box = qobject_cast<QAbstractSpinBox *>(widget)) {
            // The displayed text rather than the number, so two values that look the same to the
            // operator also compare as equal.
            value = box->text();
        } else if (auto *button = qobject_cast<QAbstractButton *>(widget);
                   button && button->isCheckable()) {
            // Only checkable buttons hold a setting; a plain push button falls through to the last
            // branch and is skipped.
            value = button->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
        } else if (widget == ui->comboBox_dcct_model) {
            // The row is compared, with -1 for no selection, as this is also what is sent to the
            // unit.
            value = QString::number(ui->comboBox_dcct_model->currentIndex());
        } else {
            continue;
        }
        shown.insert(widget->objectName(), value);
    }
    // The clock runs on in the unit; its fields are applied on purpose, never lost.
    shown.remove(ui->dateEdit_date->objectName());
    shown.remove(ui->timeEdit_time->objectName());
    // Readings, not settings.
    shown.remove(ui->doubleSpinBox_current->objectName());
    shown.remove(ui->doubleSpinBox_current_2->objectName());
    return shown;
}

void Setup_dialog::reject()
{
    if (!link_down && !settings_applied.isEmpty() && settings_shown() != settings_applied
        && !ask(tr("Some settings were changed but not applied. Close the dialog "
                   "and drop them?")))
        return;
    QDialog::reject();
}

void Setup_dialog::expect(const QString &what, std::function<bool(const Dcct_data &)> took,
    std::function<QString(const Dcct_data &)> kept)
{
    // Counted before the unit can have answered: what it refuses from here on is this action's.
    const QHash<int, int> refusals = unit->snapshot().refusals;
    QHash<int, int> before;
    for (Command_id id : qAsConst(sent_by_action))
        before.insert(int(id), refusals.value(int(id)));
    pending_checks.append({what, std::move(took), std::move(kept), before});
}

void Setup_dialog::show_outcomes(const Dcct_data &data)
{
    if (pending_checks.isEmpty())
        return;
    QStringList lines;
    for (const Outcome_check &check : qAsConst(pending_checks)) {
        // A NAK is a refusal even when the unit happens to hold the value asked for already.
        bool refused = false;
        for (auto sent = check.refusals_before.cbegin(); sent != check.refusals_before.cend();
             ++sent)
            refused = refused || data.refusals.value(sent.key()) > sent.value();
        lines.append(!refused && check.took(data)
                ? QStringLiteral("%1: taken by the unit.").arg(check.what)
                : QStringLiteral("%1: refused by the unit, which keeps %2.")
                      .arg(check.what, Unit_text::shown(check.kept(data))));
    }
    pending_checks.clear();
    ui->label_apply_result->setText(lines.join(QLatin1Char('\n')));
}

// Offers the fields of the chosen mode: frequency, channels and saving for the data logger, Ts for
// the oscilloscope. The state is read from the button and not from the argument, because both
// radio buttons call this slot and send opposite values.
void Setup_dialog::toggle_datalogger(bool)
{
    const bool logger = ui->radioButton_datalogger->isChecked();
    for (QWidget *widget :
        {static_cast<QWidget *>(ui->label_frequency), static_cast<QWidget *>(ui->spinBox_freq),
            static_cast<QWidget *>(ui->checkBox_ACQ_headT),
            static_cast<QWidget *>(ui->checkBox_ACQ_extT),
            static_cast<QWidget *>(ui->checkBox_ACQ_ADC_T),
            static_cast<QWidget *>(ui->checkBox_save_to_SD)})
        widget->setEnabled(logger);
    ui->label_ts->setEnabled(!logger);
    ui->spinBox_ts->setEnabled(!logger);
}

// The choice between the two trigger directions means something only while the trigger is on.
void Setup_dialog::toggle_trigger(bool)
{
    const bool enabled = ui->checkBox_trig_enable->isChecked();
    ui->radioButton_trg_internal->setEnabled(enabled);
    ui->radioButton_trg_external->setEnabled(enabled);
}

void Setup_dialog::toggle_alarm(bool)
{
    const bool enabled = ui->checkBox_alarm->isChecked();
    for (QWidget *widget : {static_cast<QWidget *>(ui->doubleSpinBox_alaMax),
             static_cast<QWidget *>(ui->doubleSpinBox_alaMin), static_cast<QWidget *>(ui->label_23),
             static_cast<QWidget *>(ui->label_24)})
        widget->setEnabled(enabled);
}

void Setup_dialog::ask_for_unmount(bool)
{
    if (!ui->checkBox_save_to_SD->isChecked())
        unmountRequested = ask(tr("Unmount SD-CARD?"));
}

void Setup_dialog::chack_ts_value()
{
    const int ts = ui->spinBox_ts->value();
    if (ts % 10 == 0 || ts == ts_value_warned)
        return;
    ts_value_warned = ts;
    warn(tr("Sampling Time must be multiple of 10 ") + QChar(0x00B5) + QStringLiteral("s"));
}

void Setup_dialog::on_pushButton_refresh_clicked()
{
    for (Command_id query : read_back_queries)
        unit->enqueue_command(query);
    start_progress(1);
}

void Setup_dialog::on_pushButton_save_name_clicked()
{
    const QString name = ui->lineEdit_korvex_name->text();
    if (!name.isEmpty()) {
        send(Command_id::set_korvex_name, name);
        ui->lineEdit_korvex_name->clear();
        expect(
            tr("User Name"), [name](const Dcct_data &d) { return d.korvex_name == name; },
            [](const Dcct_data &d) { return quoted(d.korvex_name); });
    }
    finish(1, {Command_id::query_korvex_name});
}

void Setup_dialog::on_pushButton_apply_date_clicked()
{
    const QDate date = ui->dateEdit_date->date();
    send(Command_id::set_date, arg::date_text(date));
    // The unit's clock may pass midnight meanwhile.
    expect(
        tr("System Date"),
        [date](const Dcct_data &d) { return d.date == date || d.date == date.addDays(1); },
        [](const Dcct_data &d) { return d.date.toString(QStringLiteral("dd/MM/yyyy")); });
    finish(1, {Command_id::query_date});
}

void Setup_dialog::on_pushButton_apply_time_clicked()
{
    send(Command_id::set_time, arg::time_text(ui->timeEdit_time->time()));
    finish(1, {Command_id::query_time});
}

void Setup_dialog::on_pushButton_apply_mode_clicked()
{
    send(Command_id::set_mode,
        ui->radioButton_datalogger->isChecked() ? QStringLiteral("DLOG") : QStringLiteral("OSC"));
    if (ui->checkBox_save_to_SD->isChecked()) {
        send(Command_id::mount_sd);
        send(Command_id::set_save, QStringLiteral("ON"));
    } else {
        send(Command_id::set_save, QStringLiteral("OFF"));
        if (unmountRequested)
            send(Command_id::unmount_sd);
    }
    // Taken as they stand, also when disabled or hidden: the read-back keeps them equal to
    // the unit's channel set.
    send(Command_id::set_acq_type,
        arg::channel_set(ui->checkBox_ACQ_headT->isChecked(), ui->checkBox_ACQ_extT->isChecked(),
            ui->checkBox_ACQ_ADC_T->isChecked()));
    send(Command_id::set_frequency, arg::general_number(ui->spinBox_freq->value()));
    send(Command_id::set_ts, QString::number(ui->spinBox_ts->value()));
    const bool logger = ui->radioButton_datalogger->isChecked();
    const double frequency = ui->spinBox_freq->value();
    const int ts = ui->spinBox_ts->value();
    // The mode's own rate: in oscilloscope mode the unit reports its frequency from Ts.
    expect(
        tr("Operation Mode"),
        [=](const Dcct_data &d) {
            return d.dlog_mode == logger
                && (logger ? same_number(d.frequency, frequency, 0.05)
                           : same_number(d.ts, ts, 0.5));
        },
        [](const Dcct_data &d) {
            return d.dlog_mode
                ? tr("Data Logger at %1 Hz").arg(d.frequency)
                : tr("Oscilloscope at Ts %1").arg(d.ts) + QString::fromUtf8(" \u00b5s");
        });
    finish(2,
        {Command_id::query_status, Command_id::query_frequency, Command_id::query_ts,
            Command_id::query_sd_mounted});
}

void Setup_dialog::on_pushButton_apply_alarm_clicked()
{
    QDoubleSpinBox *upper = ui->doubleSpinBox_alaMax;
    QDoubleSpinBox *lower = ui->doubleSpinBox_alaMin;
    if (lower->value() >= upper->value()) {
        warn(tr("Upper Limit must be greater than Lower Limit"));
        return;
    }
    send(Command_id::set_alarm, arg::on_off(ui->checkBox_alarm->isChecked()));
    send(Command_id::set_alarm_ulim, arg::shown_number(upper->value(), upper->decimals()));
    send(Command_id::set_alarm_llim, arg::shown_number(lower->value(), lower->decimals()));
    const double upper_limit = upper->value();
    const double lower_limit = lower->value();
    expect(
        tr("Alarm limits"),
        [=](const Dcct_data &d) {
            return same_number(d.alarm_ulim, upper_limit, 0.0005)
                && same_number(d.alarm_llim, lower_limit, 0.0005);
        },
        [](const Dcct_data &d) {
            return QStringLiteral("%1 A to %2 A").arg(d.alarm_llim, d.alarm_ulim);
        });
    finish(
        1, {Command_id::query_status, Command_id::query_alarm_ulim, Command_id::query_alarm_llim});
}

void Setup_dialog::on_pushButton_apply_triger_clicked()
{
    const bool enabled = ui->checkBox_trig_enable->isChecked();
    const bool follows = ui->radioButton_trg_internal->isChecked();
    send(Command_id::set_trigger, arg::trigger_mode(enabled, follows));
    expect(
        tr("Trigger"),
        [=](const Dcct_data &d) {
            return enabled ? (follows ? d.trigger_in : d.trigger_out && !d.trigger_in)
                           : !d.trigger_in && !d.trigger_out;
        },
        [](const Dcct_data &d) {
            return d.trigger_in ? QStringLiteral("the external trigger")
                : d.trigger_out ? QStringLiteral("the output trigger")
                                : QStringLiteral("the trigger off");
        });
    finish(1, {Command_id::query_status});
}

void Setup_dialog::on_pushButton_apply_cal_clicked()
{
    const bool on = ui->checkBox_enable_cal->isChecked();
    send(Command_id::set_cal, arg::on_off(on));
    expect(
        tr("Calibration Parameters"), [on](const Dcct_data &d) { return d.cal_on == on; },
        [](const Dcct_data &d) {
            return d.cal_on ? QStringLiteral("them enabled") : QStringLiteral("them disabled");
        });
    finish(1, {Command_id::query_status});
}

void Setup_dialog::on_pushButton_zero_offset_clicked()
{
    send(Command_id::zero_offset);
    finish(5, {Command_id::query_offset});
}

void Setup_dialog::on_pushButton_zero_offset_2_clicked()
{
    on_pushButton_zero_offset_clicked();
}

void Setup_dialog::on_pushButton_apply_gain_pos_clicked()
{
    const double gain = ui->doubleSpinBox_gain_pos->value();
    send(Command_id::set_gain_pos, arg::fixed_number(gain, ui->doubleSpinBox_gain_pos->decimals()));
    expect(
        tr("Gain Positive"),
        [gain](const Dcct_data &d) { return same_number(d.gain_pos, gain, 0.0000005); },
        [](const Dcct_data &d) { return d.gain_pos; });
    finish(1, {Command_id::query_gain_pos});
}

void Setup_dialog::on_pushButton_apply_gain_neg_clicked()
{
    const double gain = ui->doubleSpinBox_gain_neg->value();
    send(Command_id::set_gain_neg, arg::fixed_number(gain, ui->doubleSpinBox_gain_neg->decimals()));
    expect(
        tr("Gain Negative"),
        [gain](const Dcct_data &d) { return same_number(d.gain_neg, gain, 0.0000005); },
        [](const Dcct_data &d) { return d.gain_neg; });
    finish(1, {Command_id::query_gain_neg});
}

void Setup_dialog::on_pushButton_read_curr_clicked()
{
    send(Command_id::read_current);
    finish(5, {Command_id::query_date});
}

void Setup_dialog::on_pushButton_read_curr_2_clicked()
{
    send(Command_id::read_current);
    finish(5, {Command_id::query_status});
}

void Setup_dialog::on_pushButton_match_clicked()
{
    send(Command_id::force_match);
    send(Command_id::clear_errors);
    finish(1, {Command_id::query_errors});
}

void Setup_dialog::on_pushButton_calibrate_pos_clicked()
{
    send(Command_id::set_scale_pos,
        arg::fixed_number(ui->doubleSpinBox_current_ref_pos->value(),
            ui->doubleSpinBox_current_ref_pos->decimals()));
    finish(5, {Command_id::query_gain_pos});
}

void Setup_dialog::on_pushButton_calibrate_neg_clicked()
{
    send(Command_id::set_scale_neg,
        arg::fixed_number(ui->doubleSpinBox_current_ref_neg->value(),
            ui->doubleSpinBox_current_ref_neg->decimals()));
    finish(5, {Command_id::query_gain_neg});
}

void Setup_dialog::on_pushButton_apply_dcct_model_clicked()
{
    const QString model = arg::head_model(
        ui->comboBox_dcct_model->currentIndex(), ui->lineEdit_dcct_model_sn->text());
    send(Command_id::set_dcct_model, model);
    expect(
        tr("DCCT Model & Serial Number"),
        [model](const Dcct_data &d) { return d.dcct_model == model; },
        [](const Dcct_data &d) { return quoted(d.dcct_model); });
    finish(1, {Command_id::query_dcct_model});
}

void Setup_dialog::on_pushButton_apply_korvex_des_clicked()
{
    const QString text = ui->lineEdit_korvex_des->text();
    send(Command_id::set_korvex_des, text);
    expect(
        tr("KORVEX Serial Number"), [text](const Dcct_data &d) { return d.korvex_des == text; },
        [](const Dcct_data &d) { return quoted(d.korvex_des); });
    finish(1, {Command_id::query_korvex_des});
}

void Setup_dialog::on_pushButton_apply_dcct_des_clicked()
{
    const QString text = ui->lineEdit_dcct_des->text();
    send(Command_id::set_dcct_des, text);
    expect(
        tr("Matched Head"), [text](const Dcct_data &d) { return d.dcct_des == text; },
        [](const Dcct_data &d) { return quoted(d.dcct_des); });
    finish(1, {Command_id::query_dcct_des});
}

void Setup_dialog::on_pushButton_apply_ip_clicked()
{
    // A unit takes and keeps a half-typed address, and may be unreachable after its restart.
    const struct
    {
        QLineEdit *edit;
        const char *field;
        bool mask;
    } fields[] = {{ui->lineEdit_new_ipAddress, "New IP address", false},
        {ui->lineEdit_new_subNet, "New subnet mask", true},
        {ui->lineEdit_new_gateway, "New gateway", false}};
    for (const auto &field : fields) {
        const QString problem = field.mask ? Ipv4_text::mask_problem(field.edit->text())
                                           : Ipv4_text::address_problem(field.edit->text());
        if (!problem.isEmpty()) {
            warn(QStringLiteral("%1 \"%2\" %3. Nothing was sent.")
                     .arg(QLatin1String(field.field), Unit_text::shown(field.edit->text()),
                         problem));
            field.edit->setFocus();
            return;
        }
    }
    const QString ip = ui->lineEdit_new_ipAddress->text();
    const QString mask = ui->lineEdit_new_subNet->text();
    const QString gate = ui->lineEdit_new_gateway->text();
    send(Command_id::set_ip, ip);
    send(Command_id::set_mask, mask);
    send(Command_id::set_gate, gate);
    expect(
        tr("New network settings"),
        [=](const Dcct_data &d) {
            return d.ip_new == ip && d.mask_new == mask && d.gate_new == gate;
        },
        [](const Dcct_data &d) {
            return QStringLiteral("%1 / %2 / %3").arg(d.ip_new, d.mask_new, d.gate_new);
        });
    finish(1, {Command_id::query_ip_new, Command_id::query_mask_new, Command_id::query_gate_new});
}

void Setup_dialog::on_pushButton_apply_mac_clicked()
{
    const QString mac = ui->lineEdit_new_mac_address->text();
    send(Command_id::set_mac, mac);
    expect(
        tr("New MAC address"),
        [mac](const Dcct_data &d) { return d.mac_new.compare(mac, Qt::CaseInsensitive) == 0; },
        [](const Dcct_data &d) { return d.mac_new; });
    finish(1, {Command_id::query_mac_new});
}

void Setup_dialog::on_pushButton_apply_pturns_clicked()
{
    const int turns = ui->spinBox_pturns->value();
    send(Command_id::set_pturns, QString::number(turns));
    expect(
        tr("Ip-Turns"), [turns](const Dcct_data &d) { return same_number(d.pturns, turns, 0.5); },
        [](const Dcct_data &d) { return d.pturns; });
    finish(1, {Command_id::query_pturns});
}

void Setup_dialog::on_pushButton_init_clicked()
{
    // The breaks stay outside the text: a translation file cannot hold the CR of the pair.
    if (!ask(tr("This will Initialize the EEPROM. %1 The actual calibration values "
                "will be overridden. %1 Proceed?")
                 .arg(QStringLiteral("\n\r"))))
        return;
    send(Command_id::init_eeprom);
    finish(1, {Command_id::query_status});
}

// One button for both directions, chosen by the state last reported. Cancelling the password
// window sends no password, and the status query that follows in every case brings the record that
// updates the button.
void Setup_dialog::on_pushButton_password_clicked()
{
    if (passwordOn)
        unit->enqueue_command(Command_id::set_password, QStringLiteral("RESET"));
    else if (password_dialog->exec() == QDialog::Accepted)
        unit->enqueue_command(Command_id::set_password, password_dialog->enteredPassword());
    unit->enqueue_command(Command_id::query_status);
}

void Setup_dialog::on_pushButton_SD_mount_unmount_clicked()
{
    sd_card->mount_or_unmount();
}

void Setup_dialog::on_pushButton_SD_list_update_clicked()
{
    sd_card->update_list();
}

void Setup_dialog::on_pushButton_SD_delete_clicked()
{
    sd_card->delete_selected();
}

void Setup_dialog::on_pushButton_SD_save_clicked()
{
    // Once a read is under way, the bar is moved by sd_read_progress; a timer still running from
    // an earlier command would add its own steps.
    if (sd_card->read_selected())
        progressTimer->stop();
}

void Setup_dialog::warn(const QString &text)
{
    Unit_text::warn(this, program_name, text);
}

bool Setup_dialog::ask(const QString &text)
{
    return Unit_text::ask(this, program_name, text);
}
