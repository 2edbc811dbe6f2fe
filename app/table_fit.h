// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>

class QTableWidget;

// The table's text columns stretch while the table is wide enough for every column; on a
// narrower screen they keep a button's width and the table scrolls sideways instead of
// squeezing its buttons out of reach.
class Table_fit : public QObject
{
    Q_OBJECT

public:
    Table_fit(QTableWidget *table, QList<int> stretched_columns);

    // The narrowest a stretched column becomes.
    static constexpr int narrowest_stretched = 120;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fit();

    QTableWidget *table;
    QList<int> stretched_columns;
};
