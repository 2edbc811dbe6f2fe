// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/event_log_dock.h"

#include "app/event_log.h"

#include <QDir>
#include <QPlainTextEdit>

Event_log_dock::Event_log_dock(const Event_log &log, QWidget *parent)
    : QDockWidget(tr("Event Log"), parent), text(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("dock_event_log"));
    text->setObjectName(QStringLiteral("event_log_text"));
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    text->setAccessibleName(tr("Event log"));
    text->setAccessibleDescription(
        tr("Every message of this session with its time and unit, oldest first"));
    text->setToolTip(tr("Saved in %1").arg(QDir::toNativeSeparators(log.file_path())));
    setWidget(text);
    auto show = [this, &log](const Event_log::Entry &entry) {
        const QString time = entry.time.toLocalTime().toString(QStringLiteral("HH:mm:ss"));
        text->appendPlainText(entry.unit.isEmpty()
                ? QStringLiteral("%1  %2").arg(time, entry.text)
                : QStringLiteral("%1  %2  %3").arg(time, entry.unit, entry.text));
        if (!log.file_failure().isEmpty())
            show_failure(log.file_failure());
    };
    for (const Event_log::Entry &entry : log.entries())
        show(entry);
    connect(&log, &Event_log::added, this, show);
}

void Event_log_dock::show_failure(const QString &failure)
{
    if (told_failure)
        return;
    told_failure = true;
    text->appendPlainText(tr("The event log cannot be saved: %1").arg(failure));
}
