#include "export_job.h"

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
    connect(thread, &QThread::finished, this, [this] { emit finished(result); });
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
