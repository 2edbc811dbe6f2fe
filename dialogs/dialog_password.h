// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class Dialog_password;
}

// Asks for the password that opens a unit's calibration. The unit judges it; this dialog only
// takes it, masked.
class Dialog_password : public QDialog
{
    Q_OBJECT

public:
    explicit Dialog_password(QWidget *parent = nullptr);
    ~Dialog_password() override;

    QString enteredPassword() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::Dialog_password> ui;
};
