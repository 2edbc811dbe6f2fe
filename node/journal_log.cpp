// SPDX-License-Identifier: GPL-3.0-or-later
#include "node/journal_log.h"

#include <cstdio>

namespace {

bool with_priorities = false;

// The priorities of sd-daemon(3).
int priority_of(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return 7;
    case QtInfoMsg:
        return 6;
    case QtWarningMsg:
        return 4;
    case QtCriticalMsg:
        return 3;
    case QtFatalMsg:
        return 2;
    }
    return 6;
}

void write_message(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    const QByteArray line = journal_line(type, message, with_priorities).toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

} // namespace

QString journal_line(QtMsgType type, const QString &message, bool priorities)
{
    QString line = message;
    for (QChar &c : line)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char(' ');
    if (priorities)
        return QStringLiteral("<%1>").arg(priority_of(type)) + line;
    return line;
}

void install_journal_log(bool priorities)
{
    with_priorities = priorities;
    qInstallMessageHandler(write_message);
}
