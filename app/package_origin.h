// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Whether the running program came from the system's package: dpkg's file list of the package
// names it. Such an installation is updated by the system's package manager, never by the
// maker's maintenance tool.
bool installed_by_package_manager(const QString &program_file,
    const QString &dpkg_info_folder = QStringLiteral("/var/lib/dpkg/info"));

// The program file of this process.
bool installed_by_package_manager();
