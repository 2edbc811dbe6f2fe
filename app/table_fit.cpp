// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/table_fit.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableWidget>

Table_fit::Table_fit(QTableWidget *table, QList<int> stretched_columns)
    : QObject(table), table(table), stretched_columns(std::move(stretched_columns))
{
    for (int column : this->stretched_columns)
        table->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Stretch);
    table->viewport()->installEventFilter(this);
    fit();
}

bool Table_fit::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize)
        fit();
    return QObject::eventFilter(watched, event);
}

void Table_fit::fit()
{
    QHeaderView *header = table->horizontalHeader();
    int needed = 0;
    for (int column = 0; column < header->count(); ++column)
        needed += stretched_columns.contains(column) ? narrowest_stretched
                                                     : header->sectionSize(column);
    const QHeaderView::ResizeMode mode
        = table->viewport()->width() >= needed ? QHeaderView::Stretch : QHeaderView::Interactive;
    for (int column : stretched_columns) {
        if (header->sectionResizeMode(column) == mode)
            continue;
        header->setSectionResizeMode(column, mode);
        if (mode == QHeaderView::Interactive)
            header->resizeSection(column, narrowest_stretched);
    }
}
