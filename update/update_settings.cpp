/*
 * Gives callers typed access to a few stored values. Each call opens its own QSettings object and
 * drops it at the end, so this code holds no settings object between calls and needs no order of
 * calls.
 */
#include "update_settings.h"

#include <QSettings>

namespace Update_settings {
namespace {

const QString repository_page_key = QStringLiteral("updateRepositoryPage");
const QString repository_root_key = QStringLiteral("updateRepositoryRoot");
const QString default_repository_page
    = QStringLiteral("https://updates.korvex.example.com/viewer/");
const QString default_repository_root = QStringLiteral("https://updates.korvex.example.com/");

QSettings settings()
{
    return QSettings(organisation, application);
}

QUrl url_setting(const QString &key, const QString &fallback)
{
    // The fallback applies when the key is absent; a key stored with an empty string gives an
    // empty QUrl.
    return QUrl(settings().value(key, fallback).toString(), QUrl::TolerantMode);
}

} // namespace

bool automatic_updates_enabled()
{
    return settings().value(automatic_updates_key, true).toBool();
}

bool set_automatic_updates_enabled(bool enabled)
{
    QSettings stored = settings();
    stored.setValue(automatic_updates_key, enabled);
    stored.sync();
    return stored.status() == QSettings::NoError;
}

QString settings_file()
{
    return settings().fileName();
}

QUrl repository_page()
{
    return url_setting(repository_page_key, default_repository_page);
}

QUrl repository_root_page()
{
    return url_setting(repository_root_key, default_repository_root);
}

} // namespace Update_settings
