// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/process_figures.h"

#include <QDir>
#include <QFile>
#include <QString>

namespace {
// Each figure is read afresh from the process's directory under /proc, which proc_path picks from
// the pid, so a caller compares two calls to see growth.
QString proc_path(qint64 pid, const char *name)
{
    return pid == 0 ? QStringLiteral("/proc/self/%1").arg(QLatin1String(name))
                    : QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name));
}
} // namespace

qint64 resident_kib(qint64 pid)
{
    QFile status(proc_path(pid, "status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // A line such as "VmRSS:   5120 kB" loses its six-character label and the blanks, and the
        // first word left gives 5120.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

int open_fds(qint64 pid)
{
    return int(
        QDir(proc_path(pid, "fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}
