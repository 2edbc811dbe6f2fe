// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/setup_readback.h"

#include "dialogs/head_model.h"
#include "dialogs/unit_text.h"
#include "link/dcct_data.h"
#include "ui_setup_dialog.h"

#include <QtGlobal>

#include <cmath>

namespace {
// A text that is not a finite number ("nan", "inf", "1e400") reads as 0 like any other text
// that is not a number: the box's maximum would otherwise go back to the unit at the next Apply.
double number_of(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

// The box then clamps it into its range.
void set_number(QDoubleSpinBox *box, const QString &text)
{
    box->setValue(number_of(text));
}

// The text goes through a double, so "250.0" is accepted where an integer parse would refuse it.
// The cast drops the fraction: "12.9" shows as 12 in a box whose range holds it.
void set_whole_number(QSpinBox *box, const QString &text)
{
    // Clamped before the cast, so an absurd answer cannot overflow the integer.
    const double value = qBound<double>(box->minimum(), number_of(text), box->maximum());
    box->setValue(static_cast<int>(value));
}

// For values the record already holds as numbers. NaN and infinity show as 0, the same rule
// number_of applies to texts.
void set_reading(QDoubleSpinBox *box, double value)
{
    box->setValue(std::isfinite(value) ? value : 0.0);
}
} // namespace

// Texts pass through Unit_text::shown, so a control character in a name stays visible in the
// field. The date and time edits ignore an invalid QDate or QTime, so after an unusable date reply
// they keep what they showed before.
void Setup_readback::show_identity_and_clock(const Dcct_data &data)
{
    form.lineEdit_korvex_name->setText(Unit_text::shown(data.korvex_name));
    form.label_korvex_des->setText(Unit_text::shown(data.korvex_des));
    form.lineEdit_korvex_des->setText(Unit_text::shown(data.korvex_des));
    form.label_korvex_sn->setText(Unit_text::shown(data.korvex_sn));
    form.label_korvex_f_ver->setText(Unit_text::shown(data.korvex_f_ver));
    form.label_dcct_des->setText(Unit_text::shown(data.dcct_des));
    form.label_dcct_sn->setText(Unit_text::shown(data.dcct_sn));
    show_head_model(data);
    form.dateEdit_date->setDate(data.date);
    form.timeEdit_time->setTime(data.time);

    // Either radio button's toggle runs the enabling rules.
    form.radioButton_datalogger->setChecked(data.dlog_mode);
    // In an exclusive group, setChecked(false) does nothing to the button that holds the check.
    // Setting both buttons to opposite values still ends right, since the one that gets true takes
    // the check from the other.
    form.radioButton_scope->setChecked(!data.dlog_mode);
    form.checkBox_save_to_SD->setChecked(data.save_on);
}

// Head_model::parse splits the model text into a code and a serial. The label shows the two joined
// again, with the code as its prefix; the edit gets the serial alone.
void Setup_readback::show_head_model(const Dcct_data &data)
{
    const Head_model::Reading model = Head_model::parse(data.dcct_model);
    form.label_dcct_model->setText(
        Unit_text::shown(Head_model::modelPrefix(model.code) + model.serial));
    // The code doubles as the list index, so the items must stay in code order. With five items,
    // codes 0 to 4 select one and 5 gives -1, which leaves the list blank instead of showing a
    // wrong model.
    const bool known = model.code >= 0 && model.code < form.comboBox_dcct_model->count();
    form.comboBox_dcct_model->setCurrentIndex(known ? model.code : -1);
    form.lineEdit_dcct_model_sn->setText(Unit_text::shown(model.serial));
}

void Setup_readback::show_settings(const Dcct_data &data)
{
    show_channel_set(data);
    show_numbers(data);
    show_trigger(data);
    show_calibration(data);
    form.label_matched->setText(data.dcct_not_matched ? tr("No") : tr("Yes"));
    form.label_matched_2->setText(form.label_matched->text());
    show_network(data);
    set_whole_number(form.spinBox_pturns, data.pturns);
}

void Setup_readback::show_channel_set(const Dcct_data &data)
{
    // Three flag bits make 0 to 7. A larger number is no channel set, so the boxes keep their
    // ticks.
    if (data.acq_type > 7)
        return;
    form.checkBox_ACQ_headT->setChecked(data.acq_type & Channel::head);
    form.checkBox_ACQ_extT->setChecked(data.acq_type & Channel::ext);
    form.checkBox_ACQ_ADC_T->setChecked(data.acq_type & Channel::adc);
}

void Setup_readback::show_numbers(const Dcct_data &data)
{
    // A QDoubleSpinBox despite its name, so a fraction in the reply is kept as far as the box's
    // decimals go.
    set_number(form.spinBox_freq, data.frequency);
    set_whole_number(form.spinBox_ts, data.ts);
    set_number(form.doubleSpinBox_alaMax, data.alarm_ulim);
    set_number(form.doubleSpinBox_alaMin, data.alarm_llim);
    form.checkBox_alarm->setChecked(data.alarm_on);
}

void Setup_readback::show_trigger(const Dcct_data &data)
{
    // With neither flag set the trigger is off, and the source buttons keep their last choice.
    if (!data.trigger_out && !data.trigger_in) {
        form.checkBox_trig_enable->setChecked(false);
        return;
    }
    form.checkBox_trig_enable->setChecked(true);
    // trigger_in stands for the internal source and wins if both flags are set.
    form.radioButton_trg_internal->setChecked(data.trigger_in);
    form.radioButton_trg_external->setChecked(!data.trigger_in);
}

void Setup_readback::show_calibration(const Dcct_data &data)
{
    form.checkBox_enable_cal->setChecked(data.cal_on);
    set_number(form.doubleSpinBox_gain_pos, data.gain_pos);
    set_number(form.doubleSpinBox_gain_neg, data.gain_neg);
    set_number(form.doubleSpinBox_offset, data.offset);
    // The current is a double in the record, unlike the gains and the offset, which are texts;
    // hence set_reading.
    set_reading(form.doubleSpinBox_current, data.current);
    set_reading(form.doubleSpinBox_current_2, data.current);
}

void Setup_readback::show_network(const Dcct_data &data)
{
    form.label_ip_address->setText(Unit_text::shown(data.ip));
    form.label_sub_net->setText(Unit_text::shown(data.mask));
    form.label_gateway->setText(Unit_text::shown(data.gate));
    form.label_mac_address->setText(Unit_text::shown(data.mac));
    form.label_mac_address_2->setText(Unit_text::shown(data.mac));
    form.lineEdit_new_ipAddress->setText(Unit_text::shown(data.ip_new));
    form.lineEdit_new_subNet->setText(Unit_text::shown(data.mask_new));
    form.lineEdit_new_gateway->setText(Unit_text::shown(data.gate_new));
    form.lineEdit_new_mac_address->setText(Unit_text::shown(data.mac_new));
    // The editable designation is filled here, while its label is set in show_identity_and_clock.
    // Calling only that one refreshes the label and leaves this edit as it was.
    form.lineEdit_dcct_des->setText(Unit_text::shown(data.dcct_des));
}
