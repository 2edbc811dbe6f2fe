// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/change_log.h"
#include "ui_change_log.h"

#include "resources/resources.h"

#include <QScrollBar>

ChangeLog::ChangeLog(QWidget *parent) : QDialog(parent), ui(new Ui::ChangeLog)
{
    load_korvex_resources();
    ui->setupUi(this);
    ui->textBrowser->setOpenExternalLinks(true);
    ui->textBrowser->setText(text());
    ui->textBrowser->verticalScrollBar()->setValue(ui->textBrowser->verticalScrollBar()->maximum());
}

ChangeLog::~ChangeLog()
{
    delete ui;
}
