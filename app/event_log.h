// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QFile>
#include <QList>
#include <QObject>
#include <QString>

// Every message the operator was told, with its time and unit, for as long as the program runs;
// each is also appended to a log file (the recordings' folder keeps one beside them).
class Event_log : public QObject
{
    Q_OBJECT

public:
    struct Entry
    {
        QDateTime time; // UTC
        QString unit; // empty when the message names no unit of its own
        QString text;
    };

    // file_path: the log file, appended to; created with its folder on the first entry.
    explicit Event_log(QString file_path, QObject *parent = nullptr);

    void add(const QString &unit, const QString &text);
    const QList<Entry> &entries() const { return entries_; }
    QString file_path() const { return path; }
    // Why the file is not written, once it failed; empty while it is.
    QString file_failure() const { return failure; }

    // One line of the file, the same whatever the program's language: UTC time, unit and
    // text, tab separated; control characters in a unit's name or a message become blanks.
    static QString file_line(const Entry &entry);

signals:
    void added(const Event_log::Entry &entry);

private:
    void write(const Entry &entry);

    QString path;
    QFile file;
    QString failure;
    QList<Entry> entries_;
};
