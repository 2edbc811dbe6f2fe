#pragma once

#include <QSettings>
#include <QString>
#include <QUrl>

#include <optional>

// Every persistent setting of the viewer goes through this class: one place
// for the keys, their types and their defaults. Each object opens the
// program's settings store (organisation "Halvorn", application
// "KORVEX Viewer", native format); short-lived objects are cheap, and what
// one writes the next one reads.
class Viewer_settings
{
public:
    static const QString organisation;
    static const QString application;

    Viewer_settings();

    // automaticUpdatesEnabled. When the key is absent the checks are on only
    // where an installer's maintenance tool sits beside the program: a
    // distribution package has none, and a box at every start helps no one.
    bool automatic_updates_enabled(bool maintenance_tool_installed) const;
    // Stores the setting at once; false when the store could not be written (the change then
    // lasts only as long as the program runs).
    bool set_automatic_updates_enabled(bool enabled);

    // plotMemoryBudgetMB: the stored budget of the plot's points in MiB, when it is a positive
    // whole number.
    std::optional<qint64> plot_memory_budget_mib() const;

    // saveFolder: the folder of the file the operator saved last.
    QString save_folder() const;
    void set_save_folder(const QString &folder);

    // The maker's page listing the program's updates, and the root of the
    // repository the maintenance tool downloads from; read with defaults so
    // that an installation can point them elsewhere, never written.
    QUrl repository_page() const;
    QUrl repository_root_page() const;

    // Where the store is kept.
    QString file_name() const;

private:
    QSettings settings;
};
