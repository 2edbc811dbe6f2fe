// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/unit_text.h"

#include <QLabel>
#include <QMessageBox>

namespace Unit_text {

QString shown(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        const ushort code = c.unicode();
        // A line feed, code 10, becomes \x0a, padded to two digits. A backslash is not escaped, so
        // the result is for display and cannot be turned back.
        if (code < 0x20 || code == 0x7f)
            result += QStringLiteral("\\x%1").arg(code, 2, 16, QLatin1Char('0'));
        else
            result += c;
    }
    return result;
}

QString title(const QString &text)
{
    // Qt shows "[*][*]" as a literal "[*]".
    return shown(text).replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
}

void make_labels_plain(QWidget *root)
{
    // The search goes through all levels below root but finds only labels that exist now; one
    // created later needs its own call.
    for (QLabel *label : root->findChildren<QLabel *>())
        label->setTextFormat(Qt::PlainText);
}

void warn(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool ask(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::No);
    // Escape picks No as well, as it is the box's only negative button.
    return box.exec() == QMessageBox::Yes;
}

} // namespace Unit_text
