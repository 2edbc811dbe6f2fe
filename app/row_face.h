// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/row_states.h"

#include <QCoreApplication>
#include <QString>

class QPushButton;

// What one button of a row shows: its text and the colour of its text.
struct Button_face
{
    QString text;
    Qt::GlobalColor colour = Qt::black;

    bool operator==(const Button_face &other) const
    {
        return text == other.text && colour == other.colour;
    }
};

// The faces of a row's buttons that change with its states. They follow from the states alone:
// whoever changes a state shows the row again, and this is the one place that says what it
// shows.
struct Row_face
{
    Q_DECLARE_TR_FUNCTIONS(Row_face)

public:
    Button_face connect;
    Button_face status;
    Button_face acquisition;

    static Row_face of(const Link_state &link, const Reconnection_state &reconnection,
        const Acquisition_state &acquisition, Unit_status status);
};

// Sets a row button's text and text colour, touching only what differs from what it shows.
void show_button_face(QPushButton *button, const Button_face &face);
