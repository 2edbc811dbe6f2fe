// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/link_transport.h"

#include <QByteArrayList>
#include <QIODevice>

#include <algorithm>
#include <cstring>
#include <functional>

// A wire without a peer process, for reads that must fall exactly where a test puts them: each
// wait for bytes hands over the next piece the script gave for the last request, and only that,
// whereas a socket may join two writes into one read. A silent wire makes a wait fail at once,
// as a time-out would. The piece Scripted_wire::goes_away closes the wire, as a peer that hangs
// up or an adapter pulled out.
class Scripted_wire : public QIODevice
{
public:
    using Script = std::function<QByteArrayList(const QByteArray &request)>;

    static QByteArray goes_away() { return QByteArrayLiteral("<the peer goes away>"); }

    Script script;
    // Every request line, without its "\r".
    QByteArrayList requests;
    // Waits for bytes on a wire already closed: none should be made.
    int waits_when_closed = 0;

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return arrived.size() + QIODevice::bytesAvailable(); }

    bool waitForReadyRead(int) override
    {
        if (!isOpen()) {
            ++waits_when_closed;
            return false;
        }
        if (due.isEmpty())
            return false;
        const QByteArray next = due.takeFirst();
        if (next == goes_away()) {
            close();
            return false;
        }
        arrived += next;
        return true;
    }

protected:
    qint64 readData(char *data, qint64 most) override
    {
        const qint64 count = std::min<qint64>(most, arrived.size());
        std::memcpy(data, arrived.constData(), size_t(count));
        arrived.remove(0, int(count));
        return count;
    }

    qint64 writeData(const char *data, qint64 size) override
    {
        written.append(data, int(size));
        for (int end = written.indexOf('\r'); end >= 0; end = written.indexOf('\r')) {
            const QByteArray line = written.left(end);
            written.remove(0, end + 1);
            requests.append(line);
            if (script)
                due += script(line);
        }
        return size;
    }

private:
    QByteArrayList due;
    QByteArray arrived;
    QByteArray written;
};

// The link's side of a Scripted_wire.
class Scripted_transport : public Link_transport
{
public:
    explicit Scripted_transport(Scripted_wire::Script script) { wire.script = std::move(script); }

    bool open() override { return wire.open(QIODevice::ReadWrite | QIODevice::Unbuffered); }
    QIODevice *device() const override { return &wire; }
    void write_line(const QString &text, Request_bytes) override
    {
        wire.write((text + QLatin1Char('\r')).toLatin1());
    }
    void discard_waiting_input() override { wire.readAll(); }
    void unit_not_answering() override { }
    bool status_follows_changes() const override { return false; }
    void close() override { wire.close(); }

    mutable Scripted_wire wire;
};
