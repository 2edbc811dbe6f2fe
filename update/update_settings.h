#pragma once

#include <QString>
#include <QUrl>

// The program's persistent settings. Only automaticUpdatesEnabled is ever
// written; the repository addresses are read with defaults so that an
// installation can point them elsewhere.
namespace Update_settings {

inline const QString organisation = QStringLiteral("Halvorn");
inline const QString application = QStringLiteral("KORVEX Viewer");
inline const QString automatic_updates_key = QStringLiteral("automaticUpdatesEnabled");

bool automatic_updates_enabled();
// False when the settings file could not be written: the change then lasts only until the
// program ends.
bool set_automatic_updates_enabled(bool enabled);
// Where the settings are kept.
QString settings_file();

// The maker's page listing the program's updates, and the root of the
// repository the maintenance tool downloads from.
QUrl repository_page();
QUrl repository_root_page();

} // namespace Update_settings
