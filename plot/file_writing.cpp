/*
 * Fills a temporary file through the caller's function and puts it in place only after that
 * function and the commit succeed, and turns free text into usable file names.
 */
#include "file_writing.h"

#include <QSaveFile>

Write_result write_file_safely(const QString &path, QIODevice::OpenMode mode,
    const std::function<bool(QIODevice &device)> &write)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | mode))
        return {false, file.errorString()};
    if (!write(file)) {
        // Read before cancelWriting(), so the message is the one the failed write left.
        const QString error = file.errorString();
        file.cancelWriting();
        return {false, error};
    }
    if (!file.commit())
        return {false, file.errorString()};
    return {};
}

QString file_name_from(const QString &name)
{
    static const QString refused = QStringLiteral("/\\:*?\"<>|");
    QString result = name;
    for (QChar &c : result) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || refused.contains(c))
            c = QLatin1Char('_');
    }
    // "a/b:c" becomes "a_b_c". Trimming serves only the test for a blank name; blanks around other
    // names stay.
    return result.trimmed().isEmpty() ? QStringLiteral("graph") : result;
}
