// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/sim_launcher.h"

#include <QFile>
#include <QRegularExpression>

#include <unistd.h>

namespace {

// utime + stime of a /proc stat file, in seconds.
double stat_cpu_seconds(const QString &path)
{
    QFile stat(path);
    if (!stat.open(QIODevice::ReadOnly))
        return -1.0;
    const QByteArray text = stat.readAll();
    // Fields after the name, which is in parentheses and may hold blanks.
    const QByteArrayList fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1.0;
    // The list starts at the third field of the stat line, so the 14th and 15th, user and system
    // time in clock ticks, sit at 11 and 12. At 100 ticks a second, 150 + 50 give 2.0 s.
    return (fields.at(11).toDouble() + fields.at(12).toDouble()) / double(::sysconf(_SC_CLK_TCK));
}

} // namespace

Sim_launcher::~Sim_launcher()
{
    if (process.state() != QProcess::NotRunning) {
        process.terminate();
        // The child gets 5 s to end by itself before it is killed; the second wait collects a
        // killed one.
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished(5000);
    }
}

bool Sim_launcher::start(const QString &program, const QStringList &arguments)
{
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    if (!process.waitForStarted(5000))
        return false;
    static const QRegularExpression unit_line(QStringLiteral("^unit 0 tcp (\\S+):(\\d+)$"));
    while (process.waitForReadyRead(5000) || process.canReadLine()) {
        // Only whole lines are taken, so a line cut by a read stays buffered until its rest
        // arrives.
        while (process.canReadLine()) {
            const QString line = QString::fromLocal8Bit(process.readLine()).trimmed();
            const QRegularExpressionMatch match = unit_line.match(line);
            if (match.hasMatch()) {
                unit_address = match.captured(1);
                unit_port = match.captured(2);
            }
            // "ready" ends the start either way: it succeeds only if the line of unit 0 came
            // before it.
            if (line == QLatin1String("ready"))
                return !unit_port.isEmpty();
        }
    }
    return false;
}

double process_cpu_seconds(qint64 pid)
{
    return stat_cpu_seconds(QStringLiteral("/proc/%1/stat").arg(pid));
}
