// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/dialog_password.h"

#include "dialogs/unit_text.h"
#include "ui_dialog_password.h"

Dialog_password::Dialog_password(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::Dialog_password>())
{
    ui->setupUi(this);
    Unit_text::make_labels_plain(this);
    setWindowTitle(QStringLiteral("KORVEX Viewer - Password"));
}

void Dialog_password::showEvent(QShowEvent *event)
{
    // A password typed for one opening is not offered again at the next.
    ui->lineEdit_password->clear();
    QDialog::showEvent(event);
}

Dialog_password::~Dialog_password() = default;

QString Dialog_password::enteredPassword() const
{
    return ui->lineEdit_password->text();
}
