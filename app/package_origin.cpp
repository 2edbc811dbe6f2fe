// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/package_origin.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

bool installed_by_package_manager(const QString &program_file, const QString &dpkg_info_folder)
{
    QFile list(dpkg_info_folder + QStringLiteral("/korvex-viewer.list"));
    if (!QFileInfo(list.fileName()).isFile() || !list.open(QIODevice::ReadOnly))
        return false;
    const QString program = QFileInfo(program_file).canonicalFilePath();
    if (program.isEmpty())
        return false;
    // One path a line; a package's list is a few dozen lines.
    while (!list.atEnd()) {
        const QString path = QString::fromLocal8Bit(list.readLine()).trimmed();
        if (!path.isEmpty() && QFileInfo(path).canonicalFilePath() == program)
            return true;
    }
    return false;
}

bool installed_by_package_manager()
{
    return installed_by_package_manager(QCoreApplication::applicationFilePath());
}
