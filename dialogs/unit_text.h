// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

// Texts that come from a unit or a file, on their way to a widget: never markup, never cut short
// by a control character.
namespace Unit_text {

// Control characters written as \xHH, so a NUL or a line feed shows instead of ending or
// breaking the text.
QString shown(const QString &text);
// As shown, for a window title, whose "[*]" would otherwise be taken for the modified mark.
QString title(const QString &text);
// Every label under root shows its text as it stands: a unit's "<img src=...>" is not loaded.
void make_labels_plain(QWidget *root);

// Message boxes whose text is taken as it stands; pass a unit's part through shown().
void warn(QWidget *parent, const QString &title, const QString &text);
// A Yes/No question; No is the default button, so a hurried Enter changes nothing.
bool ask(QWidget *parent, const QString &title, const QString &text);

} // namespace Unit_text
