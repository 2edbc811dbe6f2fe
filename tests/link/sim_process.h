// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The real simulated unit, started as its own process for a test and ended with it.
class Sim_process
{
public:
    struct Unit
    {
        QString address; // TCP
        QString port; // TCP
        QString pty; // serial
        QString link; // serial: the stable symbolic link
    };

    // Starts korvex-sim with arguments and a wire log in a temporary directory; false when
    // it did not report ready.
    bool start(const QStringList &arguments);
    ~Sim_process();

    QList<Unit> units;
    // The request texts of the wire log, for one unit or all, in order.
    QByteArrayList logged_requests(int unit = -1) const;
    // CPU seconds the process has used so far (user + system), from /proc.
    double cpu_seconds() const;
    qint64 pid() const { return process.processId(); }
    QString log_path() const;
    QString temporary_path(const QString &name) const { return dir.filePath(name); }

    // The content the simulator holds for an SD file, by its own dump option.
    static QByteArray sd_dump(const QString &name, const QStringList &arguments = {});
    static QString program();

    // With --control among the arguments: sends one order to the simulator's control channel
    // and waits for its answer; true when the order was carried out.
    bool order(const QByteArray &line);
    // With --control: sends one order and returns the first line of its answer.
    QByteArray ask(const QByteArray &line);
    // With --control: sends one order and returns the first count lines of its answer.
    QByteArrayList ask(const QByteArray &line, int count);
    // Ends the simulator at once, as a power cut ends a unit: nothing more goes over any link.
    void kill();

private:
    QTemporaryDir dir;
    QProcess process;
};
