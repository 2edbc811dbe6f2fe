// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFile>
#include <QString>

#include <sys/mount.h>

// A small file system of its own mounted on folder, holding one file written before it was made
// read-only. Mounting needs the right to (root has it); mounted says whether it was given.
class Read_only_mount
{
public:
    Read_only_mount(const QString &folder, const QString &file_name, const QByteArray &content)
        : folder(folder), file_path(folder + QLatin1Char('/') + file_name)
    {
        const QByteArray where = QFile::encodeName(folder);
        if (::mount("korvex-test", where.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m")
            != 0)
            return;
        attached = true;
        QFile file(file_path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            return;
        file.close();
        mounted
            = ::mount(nullptr, where.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    ~Read_only_mount()
    {
        if (attached)
            ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
    }
    Read_only_mount(const Read_only_mount &) = delete;
    Read_only_mount &operator=(const Read_only_mount &) = delete;

    const QString folder;
    const QString file_path;
    bool mounted = false;

private:
    bool attached = false;
};
