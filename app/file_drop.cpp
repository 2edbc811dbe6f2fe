// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/file_drop.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

File_drop::File_drop(QWidget *window, std::function<void(const QStringList &)> open)
    : QObject(window), open(std::move(open))
{
    window->setAcceptDrops(true);
    window->installEventFilter(this);
}

QStringList File_drop::recording_files(const QMimeData *data)
{
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl &url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        const QString suffix = QFileInfo(url.toLocalFile()).suffix().toLower();
        if (suffix == QLatin1String("h5") || suffix == QLatin1String("hdf5"))
            files.append(url.toLocalFile());
    }
    return files;
}

bool File_drop::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (recording_files(drag->mimeData()).isEmpty())
            drag->ignore();
        else
            drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const QStringList files = recording_files(drop->mimeData());
        if (files.isEmpty()) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        open(files);
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
