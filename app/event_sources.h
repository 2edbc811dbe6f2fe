// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class Event_log;
class QStatusBar;
class QWidget;

// Brings what the operator is told into the event log: the status bar's messages, every
// message box the program shows, and the events the window reports (links lost and restored,
// alarms, recordings). Alarms and lost links also reach the desktop's notifications while the
// window is not the active one.
class Event_sources : public QObject
{
    Q_OBJECT

public:
    Event_sources(QWidget *window, QStatusBar *status_bar, Event_log &log);

    void link_lost(const QString &unit, const QString &why);
    void link_restored(const QString &unit);
    void alarm(const QString &unit, const QString &what);
    void recording(const void *source, const QString &unit, const QString &path, bool open);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void notify_if_away(const QString &summary, const QString &body);

    QWidget *window;
    Event_log &log;
    // The recording each source has open, to tell its start and end once each.
    QHash<const void *, QString> open_recordings;
};
