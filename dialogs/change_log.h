// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>

namespace Ui {
class ChangeLog;
}

// The program's own version history, newest entry first.
class ChangeLog : public QDialog
{
    Q_OBJECT

public:
    explicit ChangeLog(QWidget *parent = nullptr);
    ~ChangeLog() override;

    static QString text();

private:
    Ui::ChangeLog *ui;
};
