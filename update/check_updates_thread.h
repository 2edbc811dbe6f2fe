// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QThread>

// Runs the maintenance tool once, off the GUI thread, and hands back the
// process error and the tool's standard output.
class CheckUpdatesThread : public QThread
{
    Q_OBJECT

public:
    static constexpr int default_timeout_ms = 30000;

    CheckUpdatesThread(const QString &tool_path, const QStringList &arguments, bool at_startup,
        int timeout_ms = default_timeout_ms, QObject *parent = nullptr);

signals:
    void resultReady(int error, QByteArray data, bool isAtStartup);

protected:
    void run() override;

private:
    QString tool_path;
    QStringList arguments;
    bool at_startup;
    int timeout_ms;
};
