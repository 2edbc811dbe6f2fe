// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/event_log.h"

#include <QDir>
#include <QFileInfo>

namespace {
QString one_line(QString text)
{
    for (QChar &c : text)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    return text;
}
} // namespace

Event_log::Event_log(QString file_path, QObject *parent)
    : QObject(parent), path(std::move(file_path))
{ }

void Event_log::add(const QString &unit, const QString &text)
{
    if (text.trimmed().isEmpty())
        return;
    const Entry entry {QDateTime::currentDateTimeUtc(), unit, text};
    entries_.append(entry);
    write(entry);
    emit added(entry);
}

QString Event_log::file_line(const Entry &entry)
{
    return entry.time.toString(Qt::ISODateWithMs) + QLatin1Char('\t') + one_line(entry.unit)
        + QLatin1Char('\t') + one_line(entry.text) + QLatin1Char('\n');
}

void Event_log::write(const Entry &entry)
{
    if (!failure.isEmpty())
        return;
    if (!file.isOpen()) {
        // A link or a FIFO put where the log goes is not written through.
        const QFileInfo info(path);
        if (info.isSymLink() || (info.exists() && !info.isFile())) {
            failure = tr("%1 is not a plain file").arg(QDir::toNativeSeparators(path));
            return;
        }
        QDir().mkpath(info.absolutePath());
        file.setFileName(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            failure = file.errorString();
            return;
        }
    }
    const QByteArray line = file_line(entry).toUtf8();
    if (file.write(line) != line.size() || !file.flush()) {
        failure = file.errorString();
        file.close();
    }
}
