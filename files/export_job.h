// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "files/file_writing.h"

#include <QObject>

#include <functional>

class QThread;

// One export running on a thread of its own. The work gets everything it writes by value (a
// snapshot), so the GUI thread goes on changing the plot meanwhile; finished() comes back in
// the thread that owns the job. Deleting the job stops the work and waits for it; that wait is
// short, since write_file_safely() never opens a FIFO, a device or a socket.
class Export_job : public QObject
{
    Q_OBJECT

public:
    using Work = std::function<Write_result(Export_progress &progress)>;

    explicit Export_job(Work work, QObject *parent = nullptr);
    ~Export_job() override;

    void start();
    // The work stops at its next look at the progress; finished() then says it was cancelled.
    void cancel();
    // 0 to 1.
    double fraction() const;

signals:
    void finished(const Write_result &result);

private:
    Work work;
    Export_progress progress;
    // Written by the work's thread before it ends, read after finished() in this one.
    Write_result result;
    QThread *thread = nullptr;
};
