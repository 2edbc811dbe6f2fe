// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/wire_log.h"

#include <QDateTime>

// Appending keeps the records of earlier runs, and without buffering a record can be read by
// another process as soon as it is written. The error text is set only when opening fails.
bool Wire_log::open(const QString &path, QString &error)
{
    file.setFileName(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        error = file.errorString();
        return false;
    }
    return true;
}

void Wire_log::record(int unit_index, const QByteArray &request)
{
    // Without an open file the request is dropped silently, so a log is optional.
    if (!file.isOpen())
        return;
    const QByteArray line = QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toLatin1()
        + ' ' + QByteArray::number(unit_index) + ' ' + escaped(request) + '\n';
    file.write(line);
}

QByteArray Wire_log::escaped(const QByteArray &request)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray text;
    text.reserve(request.size());
    for (char c : request) {
        // Unsigned, so that a byte from 0x80 up gives a hex index of 8 to 15 and not a negative
        // one. A carriage return becomes \x0D.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte <= 0x7E && byte != '\\') {
            text.append(c);
        } else {
            text.append("\\x");
            text.append(hex[byte >> 4]);
            text.append(hex[byte & 0xF]);
        }
    }
    return text;
}
