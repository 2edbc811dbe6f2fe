// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

// Answers the modal message boxes a test provokes: a box opened with exec()
// blocks the test, so a timer in the box's own event loop finds it, records
// what it says and presses the chosen button.
class Modal_box_answerer : public QObject
{
public:
    struct Box
    {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton default_button;
    };

    explicit Modal_box_answerer(QMessageBox::StandardButton answer = QMessageBox::Ok)
        : answer(answer)
    {
        connect(&timer, &QTimer::timeout, this, &Modal_box_answerer::look);
        timer.start(10);
    }

    void set_answer(QMessageBox::StandardButton button) { answer = button; }

    QList<Box> boxes;

private:
    void look()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        QMessageBox::StandardButton pressed = QMessageBox::NoButton;
        if (box->defaultButton())
            pressed = box->standardButton(box->defaultButton());
        boxes.append(
            {box->windowTitle(), box->text(), box->icon(), box->standardButtons(), pressed});
        if (QAbstractButton *button = box->button(answer))
            button->click();
        else
            box->reject();
    }

    QTimer timer;
    QMessageBox::StandardButton answer;
};
