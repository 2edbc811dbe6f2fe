// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

class QMimeData;
class QWidget;

// Recordings dragged from a file manager onto a window open there. Only local files whose
// names say they are recordings are taken; anything else is refused while it is dragged.
class File_drop : public QObject
{
    Q_OBJECT

public:
    File_drop(QWidget *window, std::function<void(const QStringList &)> open);

    // The local recording files a drag carries, in its order.
    static QStringList recording_files(const QMimeData *data);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void(const QStringList &)> open;
};
