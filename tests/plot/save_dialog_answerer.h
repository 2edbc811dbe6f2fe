// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>

// Answers what a save opens modally: the file dialog gets the chosen path (or is cancelled
// when none is set), the question whether to replace a file is answered Yes, and every other
// message box is recorded and closed with OK.
class Save_dialog_answerer : public QObject
{
public:
    struct Box
    {
        QString title;
        QString text;
        QMessageBox::Icon icon;
    };

    explicit Save_dialog_answerer(
        const QString &path = QString(), const QString &filter = QString())
        : path(path), filter(filter)
    {
        connect(&timer, &QTimer::timeout, this, &Save_dialog_answerer::look);
        timer.start(10);
    }

    QStringList dialog_titles;
    QStringList proposed_names;
    QStringList name_filters;
    QList<Box> boxes;
    // Runs while the file dialog is open, before it is answered: what the program does then.
    std::function<void()> while_dialog_open;

private:
    void look()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            if (QAbstractButton *yes = box->button(QMessageBox::Yes)) {
                yes->click();
                return;
            }
            boxes.append({box->windowTitle(), box->text(), box->icon()});
            box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->reject();
            return;
        }
        if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            dialog_titles << dialog->windowTitle();
            const QStringList selected = dialog->selectedFiles();
            proposed_names << (selected.isEmpty() ? QString()
                                                  : QFileInfo(selected.first()).fileName());
            name_filters << dialog->nameFilters().join(";;");
            if (while_dialog_open)
                while_dialog_open();
            if (path.isEmpty()) {
                dialog->reject();
                return;
            }
            if (!filter.isEmpty())
                dialog->selectNameFilter(filter);
            choose_file(dialog, path);
            // Queued: accepting may ask whether to replace the file, in a box of its own that
            // this timer must be free to answer.
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        }
    }

    // As the operator types it. selectFile() leaves the name field alone once that field has
    // the focus, which it gets when the window manager activates the dialog, at a moment of its
    // own: the dialog would then save under the name it proposed.
    static void choose_file(QFileDialog *dialog, const QString &file)
    {
        dialog->selectFile(file);
        if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            name->setText(file);
    }

    QTimer timer;
    QString path;
    QString filter;
};
