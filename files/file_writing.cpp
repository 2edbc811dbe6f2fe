// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/file_writing.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Qt says "Unknown error" for some failures of the system calls beneath it (a full disk among
// them); the system's own reason is then still in errno.
QString reason(const QFileDevice &file, int saved_errno)
{
    // Qt's own message is preferred when it says something specific; then comes errno, and Qt's
    // general text is the last resort when errno is 0.
    if (file.error() != QFileDevice::UnspecifiedError && !file.errorString().isEmpty()
        && file.errorString() != QLatin1String("Unknown error"))
        return file.errorString();
    if (saved_errno != 0)
        return QString::fromLocal8Bit(std::strerror(saved_errno));
    return file.errorString();
}

QString kind_of(mode_t mode)
{
    if (S_ISFIFO(mode))
        return QStringLiteral("a FIFO");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    return QStringLiteral("a special file");
}

} // namespace

QString refusal_of_target(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status
    { };
    // stat() never opens the file, so it cannot wait for the other end of a FIFO the way an
    // open() for writing does. A path that cannot be looked at is left to the open to report.
    if (::stat(name.constData(), &status) != 0)
        return QString();
    if (!S_ISREG(status.st_mode))
        return QStringLiteral("it is %1, not a regular file").arg(kind_of(status.st_mode));
    // QSaveFile turns this into "Existing file ... is not writable" and drops the reason
    // ("Read-only file system", "Permission denied") the system gives.
    if (::access(name.constData(), W_OK) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    return QString();
}

Write_result write_file_safely(const QString &path, QIODevice::OpenMode mode,
    const std::function<bool(QIODevice &device)> &write, const Export_progress *progress)
{
    auto cancelled = [&] {
        return progress && progress->cancelled();
    };
    const QString refusal = refusal_of_target(path);
    if (!refusal.isEmpty())
        return {false, refusal};
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | mode))
        return {false, reason(file, errno)};
    errno = 0;
    if (!write(file) || cancelled()) {
        const int saved_errno = errno;
        const bool stopped = cancelled();
        const QString error = stopped ? QString() : reason(file, saved_errno);
        file.cancelWriting();
        return {false, error, stopped};
    }
    errno = 0;
    if (!file.commit())
        return {false, reason(file, errno)};
    return {};
}

QString file_name_from(const QString &name)
{
    static const QString refused = QStringLiteral("/\\:*?\"<>|");
    QString result = name;
    for (QChar &c : result) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || refused.contains(c))
            c = QLatin1Char('_');
    }
    // Trimming is only for the test: " a " keeps its spaces, and "?" has already become "_", so it
    // does not turn into "graph".
    return result.trimmed().isEmpty() ? QStringLiteral("graph") : result;
}
