// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/save_folder.h"

#include "settings/viewer_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace Save_folder {

namespace {
// Picks the folder for a Save dialog and stores the one chosen, through short-lived
// Viewer_settings objects, so nothing is cached here. A stored folder that has since vanished
// falls through to documents, then to home.
QString start_folder()
{
    const QString last = Viewer_settings().save_folder();
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}
} // namespace

QString start_path(const QString &file_name)
{
    // Only the last path component is kept, so "/tmp/run.csv" is offered as run.csv in the start
    // folder.
    return QDir(start_folder()).filePath(QFileInfo(file_name).fileName());
}

void remember(const QString &chosen_path)
{
    if (chosen_path.isEmpty())
        return;
    Viewer_settings().set_save_folder(QFileInfo(chosen_path).absolutePath());
}

} // namespace Save_folder
