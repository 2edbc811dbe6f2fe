// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QTimeEdit>

// Sets and reads the setup form's widgets by object name from texts, so a test row can say
// "spinBox_freq=2.5" for what the operator does and what the form shows.
namespace Setup_form_driver {

// "name=value": a line edit's text, a box's value, a date (yyyy-MM-dd) or time (HH:mm:ss),
// "checked"/"unchecked", a combo row; "click" clicks a button as the operator does; "type:15"
// types into a box and presses Enter.
inline bool set(QWidget *dialog, const QString &assignment)
{
    const QString name = assignment.section('=', 0, 0);
    const QString value = assignment.section('=', 1);
    QWidget *widget = dialog->findChild<QWidget *>(name);
    if (!widget)
        return false;
    if (value.startsWith("type:")) {
        auto *box = qobject_cast<QAbstractSpinBox *>(widget);
        if (!box)
            return false;
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, value.mid(5));
        QTest::keyClick(box, Qt::Key_Return);
        return true;
    }
    if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        if (value == "click")
            button->click();
        else
            button->setChecked(value == "checked");
    } else if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        edit->setText(value);
    } else if (auto *date = qobject_cast<QDateEdit *>(widget)) {
        date->setDate(QDate::fromString(value, Qt::ISODate));
    } else if (auto *time = qobject_cast<QTimeEdit *>(widget)) {
        time->setTime(QTime::fromString(value, Qt::ISODate));
    } else if (auto *real = qobject_cast<QDoubleSpinBox *>(widget)) {
        real->setValue(value.toDouble());
    } else if (auto *whole = qobject_cast<QSpinBox *>(widget)) {
        whole->setValue(value.toInt());
    } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        combo->setCurrentIndex(value.toInt());
    } else {
        return false;
    }
    return true;
}

inline QString shown(QWidget *widget)
{
    if (auto *label = qobject_cast<QLabel *>(widget))
        return label->text();
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        return edit->text();
    if (auto *box = qobject_cast<QAbstractSpinBox *>(widget))
        return box->text();
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        return button->isCheckable() ? (button->isChecked() ? "checked" : "unchecked")
                                     : button->text();
    if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items.append(combo->itemText(i));
        return QString::number(combo->currentIndex()) + ":" + items.join("|");
    }
    return QStringLiteral("?");
}

// "name=value", or "name~prefix" for a value that only has to start so (a running clock).
inline QString mismatch(QWidget *dialog, const QString &expectation)
{
    const bool prefix = expectation.contains('~')
        && (!expectation.contains('=') || expectation.indexOf('~') < expectation.indexOf('='));
    const QChar separator = prefix ? '~' : '=';
    const QString name = expectation.section(separator, 0, 0);
    const QString value = expectation.section(separator, 1);
    QWidget *widget = dialog->findChild<QWidget *>(name);
    if (!widget)
        return "no widget " + name;
    const QString actual = shown(widget);
    if (prefix ? actual.startsWith(value) : actual == value)
        return QString();
    return name + " shows \"" + actual + "\", expected " + (prefix ? "to start with " : "") + "\""
        + value + "\"";
}

} // namespace Setup_form_driver

#define COMPARE_SHOWN(dialog, expectations)                                                        \
    do {                                                                                           \
        for (const QString &expectation : (expectations)) {                                        \
            const QString problem = Setup_form_driver::mismatch(dialog, expectation);              \
            QVERIFY2(problem.isEmpty(), qPrintable(problem));                                      \
        }                                                                                          \
    } while (false)
