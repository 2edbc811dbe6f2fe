// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPalette>
#include <QPushButton>
#include <QWidget>

// Sets a row button's text and text colour (black, blue or red on a copy of the window's
// palette), touching only what differs from what the button shows already.
inline void set_button_face(QPushButton *button, const QString &text, Qt::GlobalColor colour)
{
    if (button->text() != text)
        button->setText(text);
    if (button->palette().color(QPalette::ButtonText) != QColor(colour)
        || !button->testAttribute(Qt::WA_SetPalette)) {
        QPalette palette = button->window()->palette();
        palette.setBrush(QPalette::ButtonText, QBrush(colour));
        button->setPalette(palette);
    }
}
