// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/stop_signals.h"

#include <QSocketNotifier>

#include <csignal>

#include <sys/socket.h>
#include <unistd.h>

namespace {
int pair[2] = {-1, -1};

void on_signal(int)
{
    const char byte = 1;
    // Nothing else is safe in a handler; a full pair already holds a wake-up.
    [[maybe_unused]] const ssize_t written = ::write(pair[0], &byte, 1);
}

void handle(int signal_number, void (*handler)(int))
{
    struct sigaction action
    { };
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal_number, &action, nullptr);
}
} // namespace

Stop_signals::Stop_signals(QObject *parent) : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair) != 0)
        return;
    notifier = new QSocketNotifier(pair[1], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        while (::read(pair[1], bytes, sizeof bytes) > 0) { }
        emit stop_asked();
    });
    handle(SIGINT, on_signal);
    handle(SIGTERM, on_signal);
}

Stop_signals::~Stop_signals()
{
    handle(SIGINT, SIG_DFL);
    handle(SIGTERM, SIG_DFL);
    delete notifier;
    for (int &fd : pair) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}
