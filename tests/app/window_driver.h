// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/main_window.h"
#include "app/table_columns.h"
#include "link/dcct_thread.h"
#include "tests/support/event_waits.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

// Drives a real main window as an operator would: the connection dialog is answered from a
// timer inside its own event loop, buttons are clicked, cells and faces are read back.
namespace window_driver {

struct Link
{
    bool serial = false;
    QString address; // IP address or port path
    bool accept = true;
};

inline void switch_off_update_checks()
{
    QSettings(QStringLiteral("Halvorn"), QStringLiteral("KORVEX Viewer"))
        .setValue(QStringLiteral("automaticUpdatesEnabled"), false);
}

// The message boxes shown over the window without holding it up (a lost link's), oldest first.
inline QList<QMessageBox *> open_boxes(MainWindow &window)
{
    QList<QMessageBox *> shown;
    for (QMessageBox *box : window.findChildren<QMessageBox *>())
        if (box->isVisible() && !box->isModal())
            shown.append(box);
    return shown;
}

// The window keeps its rows for the next start; a test's window starts with an empty table.
inline void forget_remembered_rows()
{
    QSettings(QStringLiteral("Halvorn"), QStringLiteral("KORVEX Viewer"))
        .remove(QStringLiteral("unitRows"));
}

inline QTableWidget *table(MainWindow &window)
{
    return window.findChild<QTableWidget *>(QStringLiteral("tableWidget_dcct"));
}

inline QPushButton *button(MainWindow &window, int row, int column)
{
    return qobject_cast<QPushButton *>(table(window)->cellWidget(row, column));
}

inline QString cell_text(MainWindow &window, int row, int column)
{
    const QTableWidgetItem *item = table(window)->item(row, column);
    return item ? item->text() : QString();
}

inline QColor text_colour(const QPushButton *button)
{
    return button->palette().color(QPalette::ButtonText);
}

// A click on a checkable group box's own check box.
inline void click_group_check_box(QGroupBox *box)
{
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.subControls = QStyle::SC_GroupBoxCheckBox | QStyle::SC_GroupBoxLabel;
    option.text = box->title();
    option.lineWidth = 1;
    option.features = QStyleOptionFrame::None;
    if (box->isCheckable())
        option.subControls |= QStyle::SC_GroupBoxCheckBox;
    const QRect check = box->style()->subControlRect(
        QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxCheckBox, box);
    QTest::mouseClick(box, Qt::LeftButton, {}, check.center());
}

// Answers the next connection dialog with link, from inside its modal loop.
inline void answer_connection_dialog(const Link &link)
{
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, link] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != QLatin1String("New_connection_dialog"))
            return;
        timer->stop();
        timer->deleteLater();
        auto *ethernet = dialog->findChild<QGroupBox *>(QStringLiteral("groupBox_Ethernet"));
        auto *serial = dialog->findChild<QGroupBox *>(QStringLiteral("groupBox_Serial"));
        if (link.serial != serial->isChecked()) {
            // A click on the group's check box, as the operator makes it.
            QGroupBox *target = link.serial ? serial : ethernet;
            click_group_check_box(target);
        }
        if (link.serial)
            dialog->findChild<QComboBox *>(QStringLiteral("serialPortInfoListBox"))
                ->setEditText(link.address);
        else
            dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_IP_address"))
                ->setText(link.address);
        if (link.accept)
            dialog->accept();
        else
            dialog->reject();
    });
    timer->start(10);
}

// Add New, answered with link; the TCP port of the simulated unit is set on the new row's thread.
inline int add_row(MainWindow &window, const Link &link, const QString &tcp_port = {})
{
    const int row = window.row_count();
    answer_connection_dialog(link);
    button(window, row, Column::address)->click();
    if (!tcp_port.isEmpty()) {
        Dcct_thread *thread = window.dcct_threads().at(row);
        thread->address = Link_address::ethernet(thread->address.host(), tcp_port);
    }
    return row;
}

inline bool connect_row(MainWindow &window, int row)
{
    button(window, row, Column::connect)->click();
    return QTest::qWaitFor(
        [&] { return button(window, row, Column::connect)->text() == QLatin1String("Disconnect"); },
        Event_wait::ms);
}

} // namespace window_driver
