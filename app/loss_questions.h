// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QStringList>

class QWidget;

// The questions asked before a step that would lose work the operator may still want. Each
// returns true when the operator goes on.
class Loss_questions
{
    Q_DECLARE_TR_FUNCTIONS(Loss_questions)

public:
    // Quitting while units acquire: their acquisitions are stopped and their recordings end.
    static bool confirm_quit(QWidget *window, const QStringList &acquiring_units);

    // Removing the row of a connected unit ends its link, and with it the unit's recording.
    static bool confirm_row_removal(QWidget *window, const QString &unit, bool acquiring);
};
