// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/table_columns.h"

#include <QCoreApplication>
#include <QTableWidget>

void Column::lay_out(QTableWidget *table)
{
    table->setColumnCount(count);
    for (int column = 0; column < count; ++column)
        table->setHorizontalHeaderItem(column,
            new QTableWidgetItem(
                QCoreApplication::translate("MainWindow", header_texts.at(column))));
}
