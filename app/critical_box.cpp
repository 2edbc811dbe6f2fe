// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/critical_box.h"

#include <QMessageBox>

void show_critical(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
