// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/file_writing.h"

#include <QSaveFile>

#include <cerrno>
#include <cstring>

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

} // namespace

Write_result write_file_safely(const QString &path, QIODevice::OpenMode mode,
    const std::function<bool(QIODevice &device)> &write, const Export_progress *progress)
{
    auto cancelled = [&] {
        return progress && progress->cancelled();
    };
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    // Successful calls do not reset errno, so it is cleared before each step; an old value would
    // otherwise be reported as this step's reason.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | mode))
        return {false, reason(file, errno)};
    errno = 0;
    // Cancelling is checked even after a complete write, so a late cancel still keeps the file
    // from being committed.
    if (!write(file) || cancelled()) {
        // Saved at once, because the calls below may change errno.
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
