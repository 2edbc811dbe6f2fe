// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// Starts korvex-sim as a child process and reports where its unit listens.
class Sim_launcher
{
public:
    ~Sim_launcher();
    bool start(const QString &program, const QStringList &arguments);
    QString address() const { return unit_address; }
    QString port() const { return unit_port; }
    qint64 pid() const { return process.processId(); }

private:
    QProcess process;
    QString unit_address;
    QString unit_port;
};

// CPU seconds (user + system) used so far by a process.
double process_cpu_seconds(qint64 pid);
