// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "korvex_version.h"

#include <QString>

// The version shown in the title bar and the about box.
inline constexpr char korvex_version[] = KORVEX_VERSION;

// "KORVEX Viewer 2.0.0", the main window's title.
inline QString application_title()
{
    return QStringLiteral("KORVEX Viewer ") + QLatin1String(korvex_version);
}
