// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/export_job.h"

#include <QThread>

Export_job::Export_job(Work work, QObject *parent) : QObject(parent), work(std::move(work))
{
    qRegisterMetaType<Write_result>();
}

Export_job::~Export_job()
{
    if (thread) {
        progress.cancel();
        thread->wait();
        delete thread;
    }
}

void Export_job::start()
{
    if (thread)
        return;
    thread = QThread::create([this] { result = work(progress); });
    connect(thread, &QThread::finished, this, [this] {
        // finished() comes just before the thread ends; waiting for its end (a moment) is what
        // makes the result it wrote safe to read here.
        thread->wait();
        emit finished(result);
    });
    thread->start();
}

void Export_job::cancel()
{
    progress.cancel();
}

double Export_job::fraction() const
{
    return progress.fraction();
}
