// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/event_sources.h"

#include "app/desktop_notifier.h"
#include "app/event_log.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QMessageBox>
#include <QStatusBar>
#include <QTextDocument>
#include <QTextDocumentFragment>

Event_sources::Event_sources(QWidget *window, QStatusBar *status_bar, Event_log &log)
    : QObject(window), window(window), log(log)
{
    connect(status_bar, &QStatusBar::messageChanged, this,
        [this](const QString &message) { this->log.add({}, message); });
    // Boxes are made all over the program, by dialogs too: they are caught as they are shown.
    qApp->installEventFilter(this);
}

bool Event_sources::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show) {
        if (auto *box = qobject_cast<QMessageBox *>(watched)) {
            QString text = box->text();
            // The log keeps what the operator read, not the markup of a box with a link.
            if (box->textFormat() != Qt::PlainText && Qt::mightBeRichText(text))
                text = QTextDocumentFragment::fromHtml(text).toPlainText();
            log.add({},
                box->windowTitle().isEmpty()
                    ? text
                    : QStringLiteral("%1: %2").arg(box->windowTitle(), text));
        }
    }
    return QObject::eventFilter(watched, event);
}

void Event_sources::link_lost(const QString &unit, const QString &why)
{
    log.add(unit, tr("Link lost: %1").arg(why));
    notify_if_away(tr("Link lost"), QStringLiteral("%1: %2").arg(unit, why));
}

void Event_sources::link_restored(const QString &unit)
{
    log.add(unit, tr("Link restored"));
}

void Event_sources::alarm(const QString &unit, const QString &what)
{
    log.add(unit, what);
    notify_if_away(what, unit);
}

void Event_sources::recording(
    const void *source, const QString &unit, const QString &path, bool open)
{
    const auto known = open_recordings.constFind(source);
    if (open && (known == open_recordings.cend() || *known != path)) {
        open_recordings.insert(source, path);
        log.add(unit, tr("Recording started: %1").arg(QDir::toNativeSeparators(path)));
    } else if (!open && known != open_recordings.cend()) {
        log.add(unit, tr("Recording ended: %1").arg(QDir::toNativeSeparators(*known)));
        open_recordings.erase(known);
    }
}

void Event_sources::notify_if_away(const QString &summary, const QString &body)
{
    if (!window->isActiveWindow())
        Desktop_notifier::notify(summary, body);
}
