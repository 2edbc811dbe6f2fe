// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/sd_file_writer.h"

#include "files/file_writing.h"

#include <QByteArray>

namespace Sd_file_writer {

QString write(const QString &path, const QList<QString> &chunks)
{
    // The link keeps each received byte as one Latin-1 character; turning them back gives the
    // unit's bytes whatever the locale's encoding (a UTF-8 "\xc2\xb0C" stays three bytes).
    const Write_result result = write_file_safely(path, QIODevice::Text, [&](QIODevice &file) {
        for (const QString &chunk : chunks) {
            QByteArray bytes = chunk.toLatin1();
            bytes.replace('\r', QByteArray());
            if (file.write(bytes) != bytes.size())
                return false;
        }
        return true;
    });
    return result.ok ? QString() : result.error;
}

} // namespace Sd_file_writer
