// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDockWidget>

class Event_log;
class QPlainTextEdit;

// The event log as the operator reads it: one line per message, oldest first, to select and
// copy.
class Event_log_dock : public QDockWidget
{
    Q_OBJECT

public:
    Event_log_dock(const Event_log &log, QWidget *parent);

    QPlainTextEdit *view() const { return text; }

private:
    void show_failure(const QString &failure);

    QPlainTextEdit *text;
    bool told_failure = false;
};
