// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/sd_file_entry.h"

#include <QRegularExpression>

namespace {
// Builds and parses the lines of the SD file list. text() writes the name, the separator and a
// size with its unit, and file_name() and size_kb() take such a line apart again, so all three
// depend on the same constants. proposed_file_name() works on the bare card name instead.
const QString separator = QStringLiteral("   Size: ");
const QString unit_text = QStringLiteral(" kB");
const QString byte_unit_text = QStringLiteral(" B");
} // namespace

namespace Sd_file_entry {

QString text(const QString &name, double size_bytes)
{
    if (size_bytes < 0)
        return name + separator + QStringLiteral("?") + unit_text;
    // Below a kilobyte the kB figure would read 0.0 (or 0.1 for a third of a kilobyte).
    if (size_bytes < 1024)
        return name + separator + QString::number(size_bytes, 'f', 0) + byte_unit_text;
    return name + separator + QString::number(size_bytes / 1024.0, 'f', 1) + unit_text;
}

QString file_name(const QString &entry)
{
    // The last separator counts, so a card name that itself contains this text stays whole.
    const int at = entry.lastIndexOf(separator);
    return at < 0 ? entry : entry.left(at);
}

double size_kb(const QString &entry)
{
    const int at = entry.lastIndexOf(separator);
    if (at < 0)
        return 0.0;
    // "1.5 kB" gives 1.5 and "512 B" gives 0.5; "? kB" fails to convert and gives 0.
    QString size = entry.mid(at + separator.size());
    if (size.endsWith(unit_text)) {
        size.chop(unit_text.size());
        return size.toDouble();
    }
    if (size.endsWith(byte_unit_text)) {
        size.chop(byte_unit_text.size());
        return size.toDouble() / 1024.0;
    }
    return size.toDouble();
}

QString proposed_file_name(const QString &card_name)
{
    static const QRegularExpression path_separator(QStringLiteral("[/\\\\]"));
    // Control characters and what Windows refuses in a name.
    static const QRegularExpression not_allowed(QStringLiteral("[\\x00-\\x1f<>:\"|?*\\x7f]"));
    QString name = card_name.section(path_separator, -1);
    name.replace(not_allowed, QStringLiteral("_"));
    name = name.trimmed();
    // A last part of ".." is stripped to nothing and gets the fallback name.
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    return name.isEmpty() ? QStringLiteral("sd-file.txt") : name;
}

} // namespace Sd_file_entry
