#include "dialog_password.h"

#include "ui_dialog_password.h"

Dialog_password::Dialog_password(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::Dialog_password>())
{
    ui->setupUi(this);
}

Dialog_password::~Dialog_password() = default;

QString Dialog_password::enteredPassword() const
{
    return ui->lineEdit_password->text();
}
