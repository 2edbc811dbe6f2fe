// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/pty_transport.h"

#include <QFile>
#include <QLoggingCategory>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {
constexpr int peer_poll_ms = 50;
// Time for the client to read the last reply before the line goes dead: a
// hang-up throws away what the slave had not read yet.
constexpr int replace_delay_ms = 200;

bool hung_up(int fd)
{
    pollfd entry {fd, POLLIN, 0};
    return ::poll(&entry, 1, 0) > 0 && (entry.revents & POLLHUP);
}
} // namespace

Pty_transport::Pty_transport(const QString &link_path, QObject *parent)
    : Transport(parent), link_path(link_path)
{
    peer_poll.setInterval(peer_poll_ms);
    connect(&peer_poll, &QTimer::timeout, this, &Pty_transport::look_for_peer);
}

Pty_transport::~Pty_transport()
{
    remove_link();
    close_master();
}

bool Pty_transport::start(QString &error)
{
    return open_master(error) && point_link(error);
}

QByteArray Pty_transport::description() const
{
    return "serial " + QFile::encodeName(slave) + ' ' + QFile::encodeName(link_path);
}

bool Pty_transport::open_master(QString &error)
{
    master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        error = QStringLiteral("cannot open a pseudo-terminal: %1").arg(qt_error_string(errno));
        close_master();
        return false;
    }
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    slave = QString::fromLocal8Bit(::ptsname(master));
    // Settings made on the master apply to the slave: no echo, no line
    // editing, no CR/LF translation, whatever the client does not set itself.
    termios mode {};
    if (::tcgetattr(master, &mode) == 0) {
        ::cfmakeraw(&mode);
        ::tcsetattr(master, TCSANOW, &mode);
    }
    // A slave nobody ever opened looks like a present, silent client; opening
    // and closing it once makes the master report the hang-up until a client comes.
    const int probe = ::open(QFile::encodeName(slave).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (probe >= 0)
        ::close(probe);

    read_notifier = std::make_unique<QSocketNotifier>(master, QSocketNotifier::Read);
    connect(read_notifier.get(), &QSocketNotifier::activated, this, &Pty_transport::read_available);
    write_notifier = std::make_unique<QSocketNotifier>(master, QSocketNotifier::Write);
    write_notifier->setEnabled(false);
    connect(write_notifier.get(), &QSocketNotifier::activated, this, &Pty_transport::write_pending);
    read_notifier->setEnabled(false);
    peer_present = false;
    peer_poll.start();
    look_for_peer();
    return true;
}

void Pty_transport::close_master()
{
    read_notifier.reset();
    write_notifier.reset();
    peer_poll.stop();
    if (master >= 0)
        ::close(master);
    master = -1;
    outgoing.clear();
}

bool Pty_transport::point_link(QString &error)
{
    const QByteArray link = QFile::encodeName(link_path);
    struct stat existing;
    if (::lstat(link.constData(), &existing) == 0 && !S_ISLNK(existing.st_mode)) {
        error = QStringLiteral("%1 exists and is not a symbolic link").arg(link_path);
        return false;
    }
    // Made under a temporary name and renamed, so the link is never missing
    // while it moves to a new pseudo-terminal.
    const QByteArray temporary = link + ".new";
    ::unlink(temporary.constData());
    if (::symlink(QFile::encodeName(slave).constData(), temporary.constData()) != 0
        || ::rename(temporary.constData(), link.constData()) != 0) {
        error = QStringLiteral("cannot create the link %1: %2")
                    .arg(link_path, qt_error_string(errno));
        ::unlink(temporary.constData());
        return false;
    }
    return true;
}

void Pty_transport::remove_link()
{
    const QByteArray link = QFile::encodeName(link_path);
    char target[4096];
    const ssize_t length = ::readlink(link.constData(), target, sizeof target - 1);
    if (length > 0 && QFile::decodeName(QByteArray(target, static_cast<int>(length))) == slave)
        ::unlink(link.constData());
}

void Pty_transport::write(const QByteArray &bytes)
{
    if (!peer_present || replacing)
        return;
    outgoing.append(bytes);
    write_pending();
}

void Pty_transport::write_pending()
{
    while (!outgoing.isEmpty()) {
        const ssize_t written = ::write(master, outgoing.constData(), outgoing.size());
        if (written > 0) {
            outgoing.remove(0, static_cast<int>(written));
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            write_notifier->setEnabled(true);
            return;
        }
        peer_gone();
        return;
    }
    write_notifier->setEnabled(false);
}

void Pty_transport::read_available()
{
    char buffer[65536];
    for (;;) {
        const ssize_t length = ::read(master, buffer, sizeof buffer);
        if (length > 0) {
            emit received(QByteArray(buffer, static_cast<int>(length)));
            if (!peer_present)
                return; // the session was ended while handling the bytes
            continue;
        }
        if (length < 0 && errno == EINTR)
            continue;
        if (length < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        // EIO (or end of file): the last client closed the slave.
        peer_gone();
        return;
    }
}

void Pty_transport::peer_gone()
{
    if (!peer_present)
        return;
    peer_present = false;
    outgoing.clear();
    read_notifier->setEnabled(false);
    write_notifier->setEnabled(false);
    flush_slave_input();
    peer_poll.start();
    emit session_ended();
}

void Pty_transport::flush_slave_input()
{
    // What the client left unread would greet the next one as stale output.
    const int fd = ::open(QFile::encodeName(slave).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return;
    ::tcflush(fd, TCIFLUSH);
    ::close(fd);
}

void Pty_transport::look_for_peer()
{
    if (master < 0 || peer_present || hung_up(master))
        return;
    peer_poll.stop();
    peer_present = true;
    read_notifier->setEnabled(true);
    emit session_started();
}

void Pty_transport::end_session()
{
    if (replacing || master < 0)
        return;
    const bool was_present = peer_present;
    peer_present = false;
    read_notifier->setEnabled(false);
    write_notifier->setEnabled(false);
    peer_poll.stop();
    replacing = true;
    // The notifiers may be the very objects whose signal brought us here.
    QTimer::singleShot(replace_delay_ms, this, &Pty_transport::replace_pty);
    if (was_present)
        emit session_ended();
}

void Pty_transport::replace_pty()
{
    // Closing the master is what a pulled cable looks like to the client. A
    // fresh pseudo-terminal then takes its place behind the same link.
    if (!outgoing.isEmpty()) {
        // Best effort: what does not go out now is lost with the pulled cable.
        [[maybe_unused]] const ssize_t written
            = ::write(master, outgoing.constData(), outgoing.size());
    }
    remove_link();
    close_master();
    replacing = false;
    QString error;
    if (!open_master(error) || !point_link(error))
        qWarning("korvex-sim: %s", qPrintable(error));
    else
        qInfo("korvex-sim: %s now leads to %s", qPrintable(link_path), qPrintable(slave));
}
