// SPDX-License-Identifier: GPL-3.0-or-later
#include "update/tool_trust.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace Tool_trust {

namespace {

// Empty when what is at path belongs to root or the operator and no one else may write it.
QString refusal_of(const QString &path, const QString &what)
{
    struct stat status
    { };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return QCoreApplication::translate("Tool_trust", "%1 %2 cannot be looked at (%3)")
            .arg(
                what, QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(errno)));
    if (status.st_uid != 0 && status.st_uid != ::getuid())
        return QCoreApplication::translate("Tool_trust", "%1 %2 belongs to another user")
            .arg(what, QDir::toNativeSeparators(path));
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return QCoreApplication::translate("Tool_trust", "%1 %2 may be changed by other users")
            .arg(what, QDir::toNativeSeparators(path));
    return QString();
}

} // namespace

QString refusal(const QString &path)
{
    const QString tool = refusal_of(path, QCoreApplication::translate("Tool_trust", "the tool"));
    if (!tool.isEmpty())
        return tool;
    return refusal_of(
        QFileInfo(path).absolutePath(), QCoreApplication::translate("Tool_trust", "its folder"));
}

} // namespace Tool_trust
