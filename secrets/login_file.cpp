// SPDX-License-Identifier: GPL-3.0-or-later
#include "secrets/login_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A file of passwords is a few hundred bytes; anything much larger is not one.
constexpr qint64 largest_file = 1 << 20;

QString system_error(int number)
{
    return QString::fromLocal8Bit(std::strerror(number));
}

// Others may neither read nor change it, and it is the user's own.
bool is_private(const struct stat &status)
{
    return status.st_uid == geteuid() && (status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

class File_descriptor
{
public:
    explicit File_descriptor(int fd) : fd(fd) { }
    ~File_descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    File_descriptor(const File_descriptor &) = delete;
    File_descriptor &operator=(const File_descriptor &) = delete;
    int get() const { return fd; }

private:
    int fd;
};
} // namespace

Login_file::Login_file(QString folder) : folder_path(std::move(folder)) { }

QString Login_file::file_name() const
{
    return folder_path + QStringLiteral("/logins.json");
}

std::optional<QString> Login_file::refusal_of_folder() const
{
    struct stat status
    { };
    if (::lstat(QFile::encodeName(folder_path).constData(), &status) != 0)
        return system_error(errno);
    if (!S_ISDIR(status.st_mode))
        return QCoreApplication::translate("Login_file", "%1 is not a folder").arg(folder_path);
    if (!is_private(status))
        return QCoreApplication::translate("Login_file", "others may open %1").arg(folder_path);
    return std::nullopt;
}

Login_file::Contents Login_file::read() const
{
    Contents contents;
    const QByteArray path = QFile::encodeName(file_name());
    struct stat status
    { };
    if (::lstat(path.constData(), &status) != 0) {
        if (errno == ENOENT) {
            contents.ok = true;
            return contents;
        }
        contents.error = system_error(errno);
        return contents;
    }
    if (const std::optional<QString> refusal = refusal_of_folder()) {
        contents.error = *refusal;
        return contents;
    }
    // O_NONBLOCK: a FIFO put in its place would otherwise hold the open until a writer came.
    const File_descriptor file(
        ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0) {
        contents.error = system_error(errno);
        return contents;
    }
    // Checked on what was opened, so a file swapped in after the look above is caught too.
    if (::fstat(file.get(), &status) != 0) {
        contents.error = system_error(errno);
        return contents;
    }
    if (!S_ISREG(status.st_mode)) {
        contents.error
            = QCoreApplication::translate("Login_file", "%1 is not a plain file").arg(file_name());
        return contents;
    }
    if (!is_private(status)) {
        contents.error
            = QCoreApplication::translate("Login_file", "others may read %1").arg(file_name());
        return contents;
    }
    if (status.st_size > largest_file) {
        contents.error
            = QCoreApplication::translate("Login_file", "%1 is too large").arg(file_name());
        return contents;
    }
    QFile reader;
    if (!reader.open(file.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        contents.error = reader.errorString();
        return contents;
    }
    const QByteArray bytes = reader.read(largest_file + 1);
    QJsonParseError parse_error {};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parse_error);
    if (!document.isObject()) {
        contents.error
            = QCoreApplication::translate("Login_file", "%1 is damaged").arg(file_name());
        return contents;
    }
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.value().isString())
            contents.passwords.insert(it.key(), it.value().toString());
    }
    contents.ok = true;
    return contents;
}

std::optional<QString> Login_file::make_folder() const
{
    const QByteArray path = QFile::encodeName(folder_path);
    if (!QDir().mkpath(QFileInfo(folder_path).absolutePath()))
        return QCoreApplication::translate("Login_file", "cannot make %1")
            .arg(QFileInfo(folder_path).absolutePath());
    if (::mkdir(path.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return system_error(errno);
    return refusal_of_folder();
}

std::optional<QString> Login_file::write(const QMap<QString, QString> &passwords) const
{
    if (const std::optional<QString> refusal = make_folder())
        return refusal;
    struct stat status
    { };
    const QByteArray path = QFile::encodeName(file_name());
    if (::lstat(path.constData(), &status) == 0 && !S_ISREG(status.st_mode))
        return QCoreApplication::translate("Login_file", "%1 is not a plain file").arg(file_name());
    QJsonObject object;
    for (auto it = passwords.begin(); it != passwords.end(); ++it)
        object.insert(it.key(), it.value());
    // The temporary file lies in the user-only folder, and is made user-only before it holds
    // anything.
    QSaveFile file(file_name());
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        file.cancelWriting();
        return file.errorString();
    }
    file.write(QJsonDocument(object).toJson(QJsonDocument::Compact));
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}
