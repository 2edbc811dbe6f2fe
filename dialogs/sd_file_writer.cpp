#include "sd_file_writer.h"

#include <QSaveFile>
#include <QTextStream>

namespace Sd_file_writer {

QString write(const QString &path, const QList<QString> &chunks)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return file.errorString();
    {
        QTextStream out(&file);
        for (QString chunk : chunks)
            out << chunk.remove(QLatin1Char('\r'));
        out.flush();
        if (out.status() != QTextStream::Ok) {
            file.cancelWriting();
            return file.errorString();
        }
    }
    if (!file.commit())
        return file.errorString();
    return QString();
}

} // namespace Sd_file_writer
