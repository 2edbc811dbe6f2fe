// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFile>
#include <QString>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

// A folder in which no file can be created while it lives, though the files in it can be
// written: by its mode. Root ignores modes, so for root the calling thread (and every thread it
// starts meanwhile) gives up the right to override them.
class Closed_folder
{
public:
    explicit Closed_folder(const QString &path) : path(path)
    {
        ::chmod(QFile::encodeName(path).constData(), 0555);
        header.version = _LINUX_CAPABILITY_VERSION_3;
        if (can_create() && ::syscall(SYS_capget, &header, saved) == 0) {
            __user_cap_data_struct lowered[2] = {saved[0], saved[1]};
            lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
            lowered_rights = ::syscall(SYS_capset, &header, lowered) == 0;
        }
    }
    ~Closed_folder()
    {
        if (lowered_rights)
            ::syscall(SYS_capset, &header, saved);
        ::chmod(QFile::encodeName(path).constData(), 0755);
    }
    bool can_create() const
    {
        QFile probe(path + "/probe");
        const bool created = probe.open(QIODevice::WriteOnly);
        if (created)
            probe.remove();
        return created;
    }

private:
    QString path;
    __user_cap_header_struct header {};
    __user_cap_data_struct saved[2] {};
    bool lowered_rights = false;
};
