// SPDX-License-Identifier: GPL-3.0-or-later
#include "update/check_updates_thread.h"

#include <QDeadlineTimer>
#include <QProcess>

namespace {
// How often a waiting check looks whether the program is shutting down.
constexpr int interruption_poll_ms = 100;
} // namespace

CheckUpdatesThread::CheckUpdatesThread(const QString &tool_path, const QStringList &arguments,
    bool at_startup, int timeout_ms, QObject *parent)
    : QThread(parent), tool_path(tool_path), arguments(arguments), at_startup(at_startup),
      timeout_ms(timeout_ms)
{ }

void CheckUpdatesThread::run()
{
    QProcess process;
    // The wait is cut into slices so that closing the program does not hang on
    // a tool that never ends. Every slice that runs out makes QProcess report
    // Timedout, so real errors are collected from the signal instead.
    int error = QProcess::UnknownError;
    const auto collect_errors
        = connect(&process, &QProcess::errorOccurred, [&error](QProcess::ProcessError e) {
              if (e != QProcess::Timedout)
                  error = e;
          });

    process.start(tool_path, arguments, QIODevice::ReadWrite);
    const QDeadlineTimer deadline(timeout_ms);
    bool finished = false;
    while (!finished && error == QProcess::UnknownError && !deadline.hasExpired()
        && !isInterruptionRequested()) {
        const int slice = int(qMin<qint64>(interruption_poll_ms, deadline.remainingTime()));
        finished = process.waitForFinished(slice);
    }
    // Killing the tool below must not count as a crash of it.
    disconnect(collect_errors);
    if (isInterruptionRequested()) {
        process.kill();
        process.waitForFinished(1000);
        return;
    }
    if (!finished && error == QProcess::UnknownError) {
        error = QProcess::Timedout;
        process.kill();
        process.waitForFinished(1000);
    }

    const QByteArray data = process.readAllStandardOutput();
    emit resultReady(error, data, at_startup);
}
