#include "viewer_settings.h"

namespace {
const QString automatic_updates_key = QStringLiteral("automaticUpdatesEnabled");
const QString plot_budget_key = QStringLiteral("plotMemoryBudgetMB");
const QString save_folder_key = QStringLiteral("saveFolder");
const QString repository_page_key = QStringLiteral("updateRepositoryPage");
const QString repository_root_key = QStringLiteral("updateRepositoryRoot");

const QString default_repository_page
    = QStringLiteral("https://updates.korvex.example.com/viewer/");
const QString default_repository_root = QStringLiteral("https://updates.korvex.example.com/");
} // namespace

const QString Viewer_settings::organisation = QStringLiteral("Halvorn");
const QString Viewer_settings::application = QStringLiteral("KORVEX Viewer");

// The names are given here rather than taken from the application object, so
// that tools and tests without one read and write the same store.
Viewer_settings::Viewer_settings() : settings(organisation, application) { }

bool Viewer_settings::automatic_updates_enabled(bool maintenance_tool_installed) const
{
    return settings.value(automatic_updates_key, maintenance_tool_installed).toBool();
}

bool Viewer_settings::set_automatic_updates_enabled(bool enabled)
{
    settings.setValue(automatic_updates_key, enabled);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

QString Viewer_settings::file_name() const
{
    return settings.fileName();
}

std::optional<qint64> Viewer_settings::plot_memory_budget_mib() const
{
    bool ok = false;
    const qint64 value = settings.value(plot_budget_key).toLongLong(&ok);
    if (!ok || value <= 0)
        return std::nullopt;
    return value;
}

QString Viewer_settings::save_folder() const
{
    return settings.value(save_folder_key).toString();
}

void Viewer_settings::set_save_folder(const QString &folder)
{
    settings.setValue(save_folder_key, folder);
}

QUrl Viewer_settings::repository_page() const
{
    return QUrl(settings.value(repository_page_key, default_repository_page).toString(),
        QUrl::TolerantMode);
}

QUrl Viewer_settings::repository_root_page() const
{
    return QUrl(settings.value(repository_root_key, default_repository_root).toString(),
        QUrl::TolerantMode);
}
