// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>

struct Dcct_data;
namespace Ui {
class Setup_dialog;
}

// Fills the setup form from a copy of the unit's record: identity, clock, mode, channel set,
// numbers, trigger, calibration, match and network. The password and SD-card state, which the
// dialog itself keeps, are shown by the dialog.
class Setup_readback
{
    Q_DECLARE_TR_FUNCTIONS(Setup_readback)

public:
    explicit Setup_readback(Ui::Setup_dialog &form) : form(form) { }

    void show_identity_and_clock(const Dcct_data &data);
    void show_settings(const Dcct_data &data);

private:
    void show_head_model(const Dcct_data &data);
    void show_channel_set(const Dcct_data &data);
    void show_numbers(const Dcct_data &data);
    void show_trigger(const Dcct_data &data);
    void show_calibration(const Dcct_data &data);
    void show_network(const Dcct_data &data);

    Ui::Setup_dialog &form;
};
