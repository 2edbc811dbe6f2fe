// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/password_file.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A password is a line; a file much longer than one is not a password file.
constexpr qint64 longest_file = 4096;

class Descriptor
{
public:
    explicit Descriptor(int fd) : fd(fd) { }
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int fd;
};
} // namespace

bool read_password_file(const QString &path, QString &password, QString &why)
{
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK: opening a FIFO does not wait for a writer; the checks below refuse it.
    const Descriptor file(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.fd < 0) {
        why = QStringLiteral("cannot read the password file %1: %2")
                  .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // The file checked is the one opened, whatever the path names meanwhile.
    struct stat info
    { };
    if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        why = QStringLiteral("the password file %1 is not a regular file").arg(path);
        return false;
    }
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        why = QStringLiteral("the password file %1 may be read or changed by others than its "
                             "owner: make it private (chmod 600)")
                  .arg(path);
        return false;
    }
    if (info.st_size > longest_file) {
        why = QStringLiteral("the password file %1 is larger than %2 bytes")
                  .arg(path)
                  .arg(longest_file);
        return false;
    }
    QByteArray text(int(info.st_size), '\0');
    qint64 filled = 0;
    while (filled < text.size()) {
        const ssize_t got = ::read(file.fd, text.data() + filled, size_t(text.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        filled += got;
    }
    text.truncate(int(filled));
    const int end = text.indexOf('\n');
    if (end >= 0)
        text.truncate(end);
    if (text.endsWith('\r'))
        text.chop(1);
    if (text.isEmpty()) {
        why = QStringLiteral("the password file %1 holds no password on its first line").arg(path);
        return false;
    }
    password = QString::fromUtf8(text);
    text.fill('\0');
    return true;
}
