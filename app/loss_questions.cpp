// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/loss_questions.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

// The box answers with Ok for going on, Cancel (also Escape, and the default) for keeping
// things as they are. Unit names come from the units: plain text.
bool ask(QWidget *window, const QString &title, const QString &text, const QString &go_on)
{
    QMessageBox box(
        QMessageBox::Question, title, text, QMessageBox::Ok | QMessageBox::Cancel, window);
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Ok)->setText(go_on);
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

} // namespace

bool Loss_questions::confirm_quit(QWidget *window, const QStringList &acquiring_units)
{
    QString text = tr("%n unit(s) acquiring:", nullptr, int(acquiring_units.size()));
    for (const QString &unit : acquiring_units)
        text += QStringLiteral("\n    ") + unit;
    text += QStringLiteral("\n\n")
        + tr("Quitting stops their acquisitions, and their recordings end.");
    return ask(window, tr("Quit KORVEX Viewer"), text, tr("&Quit"));
}

bool Loss_questions::confirm_row_removal(QWidget *window, const QString &unit, bool acquiring)
{
    const QString text = acquiring
        ? tr("%1 is connected and acquiring.\n\nRemoving its row ends the link and the "
             "recording; the unit goes on acquiring.")
              .arg(unit)
        : tr("%1 is connected.\n\nRemoving its row ends the link.").arg(unit);
    return ask(window, tr("Remove Unit"), text, tr("&Remove"));
}
