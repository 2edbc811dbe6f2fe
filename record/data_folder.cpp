// SPDX-License-Identifier: GPL-3.0-or-later
#include "record/data_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace Data_folder {

namespace {

bool is_system_file_system(const QByteArray &type)
{
    static const QList<QByteArray> system_types = {"proc", "sysfs", "devtmpfs", "devpts", "cgroup",
        "cgroup2", "debugfs", "tracefs", "securityfs", "configfs", "pstore", "bpf", "efivarfs",
        "mqueue", "binfmt_misc", "fusectl"};
    return system_types.contains(type);
}

// A container may mount an ordinary tmpfs on /dev: its place tells what it is for.
bool is_under_system_folder(const QString &path)
{
    for (const QString &root :
        {QStringLiteral("/dev"), QStringLiteral("/proc"), QStringLiteral("/sys")}) {
        if (path == root || path.startsWith(root + QLatin1Char('/')))
            return true;
    }
    return false;
}

// The folder, or the nearest folder above it that exists, with its links resolved.
QString existing_ancestor(const QString &folder)
{
    QString path = QDir::cleanPath(QDir(folder).absolutePath());
    while (!QFileInfo::exists(path) && path != QDir::rootPath())
        path = QFileInfo(path).absolutePath();
    const QString resolved = QFileInfo(path).canonicalFilePath();
    return resolved.isEmpty() ? path : resolved;
}

} // namespace

QString refusal(const QString &folder)
{
    const QString existing = existing_ancestor(folder);
    const QStorageInfo storage(existing);
    const QByteArray type = storage.isValid() ? storage.fileSystemType() : QByteArray();
    if (!is_system_file_system(type) && !is_under_system_folder(existing))
        return QString();
    return QCoreApplication::translate("Recorder",
        "the folder %1 lies on a file system of the system's own (%2), not "
        "one for data; choose another recording folder")
        .arg(QDir::toNativeSeparators(folder),
            type.isEmpty() ? QDir::toNativeSeparators(existing) : QString::fromLatin1(type));
}

} // namespace Data_folder
