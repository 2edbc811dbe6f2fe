// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <memory>

class QSocketNotifier;

// Turns SIGTERM and SIGINT into a Qt signal delivered by the event loop, so
// the program leaves through its destructors (which remove its links).
class Termination_signals : public QObject
{
    Q_OBJECT

public:
    explicit Termination_signals(QObject *parent = nullptr);
    ~Termination_signals() override;

    bool install();

signals:
    void requested();

private:
    static void on_signal(int);
    void drain();

    std::unique_ptr<QSocketNotifier> notifier;
};
