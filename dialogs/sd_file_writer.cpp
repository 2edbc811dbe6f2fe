#include "sd_file_writer.h"

#include "file_writing.h"

#include <QTextStream>

namespace Sd_file_writer {

QString write(const QString &path, const QList<QString> &chunks)
{
    const Write_result result = write_file_safely(path, QIODevice::Text, [&](QIODevice &file) {
        QTextStream out(&file);
        for (QString chunk : chunks)
            out << chunk.remove(QLatin1Char('\r'));
        out.flush();
        return out.status() == QTextStream::Ok;
    });
    return result.ok ? QString() : result.error;
}

} // namespace Sd_file_writer
