// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

// Writes the local copy of a file read off the unit's SD card: the received chunks one after
// the other as the bytes the unit sent, carriage returns removed, each line feed as the
// platform's line end. An existing
// file is replaced only by a complete copy.
namespace Sd_file_writer {

// Empty on success, otherwise why the file could not be written.
QString write(const QString &path, const QList<QString> &chunks);

} // namespace Sd_file_writer
