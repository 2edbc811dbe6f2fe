#pragma once

#include <QIODevice>
#include <QString>

#include <functional>

// What became of writing a file: on failure, why, in the system's words.
struct Write_result
{
    bool ok = true;
    QString error;
};

// Writes path through a QSaveFile: write() fills the device and says whether it succeeded; an
// existing file is replaced only when everything was written, so a failed export leaves the old
// file as it was.
Write_result write_file_safely(const QString &path, QIODevice::OpenMode mode,
    const std::function<bool(QIODevice &device)> &write);

// A graph or unit name made fit to be a file name: characters that file systems refuse or
// that would make it a path are replaced by '_'.
QString file_name_from(const QString &name);
