// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tests/support/event_waits.h"

#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

// A FIFO offered as a save target. A program that opens it for writing waits there until a
// reader comes; this one comes only when the test has waited in vain (or ends), and then reads
// whatever is written. A program that waits on the FIFO is thus freed again, and its test fails
// instead of hanging.
class Fifo_target
{
public:
    explicit Fifo_target(const QString &path, int give_up_ms = Event_wait::ms)
        : path(QFile::encodeName(path))
    {
        // The writer's end may close after the reader's.
        std::signal(SIGPIPE, SIG_IGN);
        made = ::mkfifo(this->path.constData(), 0666) == 0;
        if (made)
            reader = std::thread([this, give_up_ms] { read_after(give_up_ms); });
    }
    ~Fifo_target()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        woken.notify_all();
        if (reader.joinable())
            reader.join();
    }
    Fifo_target(const Fifo_target &) = delete;
    Fifo_target &operator=(const Fifo_target &) = delete;

    bool made = false;
    // Bytes someone wrote into the FIFO.
    std::atomic<qint64> bytes_read {0};

private:
    void read_after(int give_up_ms)
    {
        std::unique_lock<std::mutex> lock(mutex);
        woken.wait_for(lock, std::chrono::milliseconds(give_up_ms), [this] { return stopping; });
        lock.unlock();
        const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK);
        if (fd < 0)
            return;
        // Drains until the test ends, so a writer freed late never blocks on a full pipe.
        char buffer[4096];
        for (;;) {
            {
                std::lock_guard<std::mutex> guard(mutex);
                if (stopping)
                    break;
            }
            pollfd ready {fd, POLLIN, 0};
            const ssize_t got = ::poll(&ready, 1, 10) > 0 ? ::read(fd, buffer, sizeof buffer) : 0;
            if (got > 0)
                bytes_read += got;
            else // the writer has gone (the FIFO then stays readable) or nothing came
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::close(fd);
    }

    QByteArray path;
    std::mutex mutex;
    std::condition_variable woken;
    bool stopping = false;
    std::thread reader;
};
