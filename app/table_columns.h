// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <array>

class QTableWidget;

// The device table's columns, left to right. The table is laid out from here and every place
// that reads or fills a cell names its column from here, so a new column is one line below
// and its text.
namespace Column {

enum Index : int {
    address, // the "IP / COM" button; the last row's cell holds Add New
    connect,
    setup,
    model,
    name,
    status,
    acquisition, // the last row's cell holds the button that acquires on every unit
    monitor,
    cancel,
    count
};

// The header's texts, in the main window's translation context. The header is hidden; they
// name the columns for assistive clients.
constexpr std::array<const char *, count> header_texts {QT_TRANSLATE_NOOP("MainWindow", "IP / COM"),
    QT_TRANSLATE_NOOP("MainWindow", "Connect"), QT_TRANSLATE_NOOP("MainWindow", "Configure"),
    QT_TRANSLATE_NOOP("MainWindow", "Model"), QT_TRANSLATE_NOOP("MainWindow", "Name"),
    QT_TRANSLATE_NOOP("MainWindow", "Status"), QT_TRANSLATE_NOOP("MainWindow", "Acquisition"),
    QT_TRANSLATE_NOOP("MainWindow", "Monitor"), QT_TRANSLATE_NOOP("MainWindow", "Close")};

// The text columns, which take the room the buttons leave.
constexpr std::array<int, 3> stretched {address, model, name};

// Gives the table its columns and their header items.
void lay_out(QTableWidget *table);

} // namespace Column
