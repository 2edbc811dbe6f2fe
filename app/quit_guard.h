// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/unit_row.h"

#include <QList>
#include <QObject>

class Acquisition_control;
class Dcct_thread;
class Device_table;
class QStatusBar;
class QWidget;

// Quitting while units acquire: the operator is asked first, then their acquisitions are
// stopped and the window closes once the units answered, or their answers are overdue.
class Quit_guard : public QObject
{
    Q_OBJECT

public:
    Quit_guard(QWidget *window, Device_table &table, Acquisition_control &acquisition,
        QStatusBar *status_bar);

    // Whether the window may close now. When it may not, it either stays open (the operator
    // said no) or closes by itself once the stops it sent are answered.
    bool may_close();

private:
    void close_when_stopped(const QList<Row_handle> &stopping);

    QWidget *window;
    Device_table &table;
    Acquisition_control &acquisition;
    QStatusBar *status_bar;
    // The operator agreed to quit; the next close goes through.
    bool quit_agreed = false;
};
