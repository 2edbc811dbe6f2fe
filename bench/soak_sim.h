// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVector>

// korvex-sim with its control channel, as a child process: where each unit
// listens, and a way to order faults and read the unit's own counts.
class Soak_sim
{
public:
    struct Unit
    {
        QString address; // TCP
        QString port; // TCP
        QString link; // serial: the stable link to the pseudo-terminal
    };
    struct Unit_counts
    {
        qint64 sent = 0; // sample lines written
        qint64 last = 0; // counter of the last one
    };

    ~Soak_sim();
    bool start(const QString &program, const QStringList &arguments);
    // Sends one order and waits for its answer line; false when it was refused.
    bool order(const QByteArray &line, QByteArray *answer = nullptr);
    QVector<Unit_counts> counts();
    qint64 pid() const { return process.processId(); }

    QVector<Unit> units;

private:
    QByteArray read_line(int timeout_ms);

    QProcess process;
};
