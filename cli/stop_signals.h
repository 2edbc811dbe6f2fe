// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QSocketNotifier;

// SIGINT and SIGTERM as a signal in the event loop, so that a program ends cleanly instead of
// being cut off: the handler only writes a byte to a socket pair the loop watches.
class Stop_signals : public QObject
{
    Q_OBJECT

public:
    explicit Stop_signals(QObject *parent = nullptr);
    ~Stop_signals() override;
    Stop_signals(const Stop_signals &) = delete;
    Stop_signals &operator=(const Stop_signals &) = delete;

signals:
    void stop_asked();

private:
    QSocketNotifier *notifier = nullptr;
};
