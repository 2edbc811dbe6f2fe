// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/connection_code.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>
#include <utility>

class Link_address;
class QIODevice;

// How a request's text becomes bytes. What the operator typed goes as the transport expects it
// (Latin-1 over TCP, UTF-8 on a serial port); text the unit sent, such as an SD file name, goes
// back as the very bytes it came as, on both transports.
enum class Request_bytes { as_typed, as_listed };

// The wire to one unit as the link uses it: made, opened and used in the link's worker thread
// only. Requests go out through write_line, replies and samples are read from device(); what
// becomes of the wire is told through the signals, in connection codes, as it happens.
class Link_transport : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Opens the wire, waiting a bounded time; false when it did not open, which the signals
    // have told already.
    virtual bool open() = 0;
    // Null before open().
    virtual QIODevice *device() const = 0;
    // Sends one request line and its "\r".
    virtual void write_line(const QString &text, Request_bytes bytes) = 0;
    // Drops every byte waiting to be read, also those the system holds for the wire.
    virtual void discard_waiting_input() = 0;
    // The unit let its greeting go unanswered: told as this wire tells a dead peer.
    virtual void unit_not_answering() = 0;
    // Every change told, but a time-out, is followed by a status report to the owner.
    virtual bool status_follows_changes() const = 0;
    // Closes the wire; nothing more is told.
    virtual void close() = 0;
    // Lets device() tell of arrived bytes only once this many wait, so that a streaming unit
    // wakes the reader less often; the end of the wire is told as soon as it comes. Anything
    // that waits for a reply must first set it back to 1, as write_line and
    // discard_waiting_input do.
    virtual void wake_reader_at(int bytes) { Q_UNUSED(bytes) }
    // Brings what the system holds for the wire into device() without waiting, however few
    // bytes they are, and sets the wake-up back to 1 byte.
    virtual void take_waiting_input() { }
    // The bytes that had arrived when the wire went away, taken off it before it closed: the
    // samples among them were received and belong to the acquisition.
    QByteArray take_last_bytes() { return std::exchange(last_bytes, QByteArray()); }

signals:
    void link_up();
    // Something happened that leaves the link as it was.
    void link_unchanged();
    // One wait on the wire ran out; the link stays as it was.
    void timed_out();
    // The wire went away or failed (code says why): nothing more comes over it.
    void link_lost(Connection_code code);
    // The wire could not be opened (code says why).
    void open_failed(Connection_code code);

protected:
    QByteArray last_bytes;
};

// A TCP connection or a serial port, as the address says.
std::unique_ptr<Link_transport> make_link_transport(const Link_address &address);
