// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPalette>
#include <QPushButton>
#include <QWidget>

// The text colour of a row button's face on the window's palette: black is the palette's own
// button text, so that a dark palette keeps its light text; blue and red are lightened on a dark
// button so that they stay legible.
inline QColor button_face_colour(const QPalette &palette, Qt::GlobalColor colour)
{
    if (colour == Qt::black)
        return palette.color(QPalette::ButtonText);
    const bool dark = palette.color(QPalette::Button).lightness() < 128;
    if (!dark)
        return QColor(colour);
    if (colour == Qt::blue)
        return QColor(0x7a, 0xb8, 0xff);
    if (colour == Qt::red)
        return QColor(0xff, 0x7a, 0x7a);
    return QColor(colour);
}

// Sets a row button's text and text colour (normal, blue or red on a copy of the window's
// palette), touching only what differs from what the button shows already.
inline void set_button_face(QPushButton *button, const QString &text, Qt::GlobalColor colour)
{
    if (button->text() != text)
        button->setText(text);
    const QPalette window_palette = button->window()->palette();
    const QColor face = button_face_colour(window_palette, colour);
    if (button->palette().color(QPalette::ButtonText) != face
        || !button->testAttribute(Qt::WA_SetPalette)) {
        QPalette palette = window_palette;
        palette.setBrush(QPalette::ButtonText, QBrush(face));
        button->setPalette(palette);
    }
}
