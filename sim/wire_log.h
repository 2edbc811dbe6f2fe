// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFile>

// The record of every request the units received, one line each:
// "<local ISO-8601 time with milliseconds> <unit index> <request>". Bytes
// outside printable ASCII, and the backslash itself, are written as \xHH, so
// one request is always one line and the text reads back unambiguously.
class Wire_log
{
public:
    bool open(const QString &path, QString &error);
    void record(int unit_index, const QByteArray &request);

    static QByteArray escaped(const QByteArray &request);

private:
    QFile file;
};
