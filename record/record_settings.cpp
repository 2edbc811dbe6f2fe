// SPDX-License-Identifier: GPL-3.0-or-later
#include "record/record_settings.h"

#include <QSettings>
#include <QStandardPaths>

namespace {
// Keeps the recording options in the platform's settings store through a QSettings object built
// anew on each call, so nothing is cached here and a changed value shows at the next read. Both
// names are passed explicitly, which makes the store independent of those set on the application
// object.
QSettings program_settings()
{
    return QSettings(QStringLiteral("Halvorn"), QStringLiteral("KORVEX Viewer"));
}
} // namespace

namespace Record_settings {
bool enabled()
{
    return program_settings().value(QStringLiteral("recordingEnabled"), true).toBool();
}

void set_enabled(bool on)
{
    program_settings().setValue(QStringLiteral("recordingEnabled"), on);
}

bool remote_units_recorded()
{
    return program_settings().value(QStringLiteral("recordRemoteUnits"), false).toBool();
}

void set_remote_units_recorded(bool on)
{
    program_settings().setValue(QStringLiteral("recordRemoteUnits"), on);
}

QString folder()
{
    const QString stored = program_settings().value(QStringLiteral("recordingFolder")).toString();
    if (!stored.isEmpty())
        return stored;
    // The program's own data location, whatever names the running binary gave its application.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Halvorn/KORVEX Viewer/recordings");
}

qint64 free_space_limit()
{
    bool ok = false;
    const qint64 value
        = program_settings()
              .value(QStringLiteral("recordingFreeSpaceLimit"), default_free_space_limit)
              .toLongLong(&ok);
    // Text that is no number leaves ok false; that or a negative value gives the default, while 0
    // is passed on.
    return ok && value >= 0 ? value : default_free_space_limit;
}

bool compressed()
{
    return program_settings().value(QStringLiteral("recordingCompressed"), false).toBool();
}
} // namespace Record_settings
