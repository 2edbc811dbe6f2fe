// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/termination_signals.h"

#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// The write end and the read end of a socket pair, or -1 while there is none. They sit outside the
// class because the static handler gets no object to work on, so one instance at a time can use
// them.
int wake_fds[2] = {-1, -1};
}

Termination_signals::Termination_signals(QObject *parent) : QObject(parent) { }

// The default handlers come back first, so that no signal writes to a closed descriptor, and the
// notifier goes before the descriptor it watches.
Termination_signals::~Termination_signals()
{
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    notifier.reset();
    for (int &fd : wake_fds) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

bool Termination_signals::install()
{
    // Both ends are made non-blocking below: a full buffer must not hang the handler, and drain()
    // needs a failing read to end its loop.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, wake_fds) != 0)
        return false;
    ::fcntl(wake_fds[0], F_SETFL, O_NONBLOCK);
    ::fcntl(wake_fds[1], F_SETFL, O_NONBLOCK);
    notifier = std::make_unique<QSocketNotifier>(wake_fds[1], QSocketNotifier::Read);
    connect(notifier.get(), &QSocketNotifier::activated, this, &Termination_signals::drain);
    struct sigaction action
    { };
    action.sa_handler = &Termination_signals::on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &action, nullptr) == 0
        && ::sigaction(SIGINT, &action, nullptr) == 0;
}

void Termination_signals::on_signal(int)
{
    // Only async-signal-safe work here: one byte to wake the event loop.
    const char byte = 1;
    (void)!::write(wake_fds[0], &byte, 1);
}

void Termination_signals::drain()
{
    char bytes[16];
    // Signals that arrive close together are read in one go and give a single requested().
    while (::read(wake_fds[1], bytes, sizeof bytes) > 0) { }
    emit requested();
}
