// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocale>

// Puts the program's own translations and Qt's for the locale's language in place (the
// system's language unless told otherwise). Without a translation for it, the texts stay
// English. Call once the application object exists; a later call replaces the earlier ones.
void install_translations(const QLocale &locale = QLocale::system());
