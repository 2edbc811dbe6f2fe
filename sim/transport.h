// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

// The wire to one unit: a TCP listener or a pseudo-terminal. A session is the
// time one client is attached; the unit itself lives on between sessions.
class Transport : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool start(QString &error) = 0;
    // The part of the start-up line after "unit <i> ".
    virtual QByteArray description() const = 0;
    virtual bool in_session() const = 0;
    // Bytes written outside a session are thrown away.
    virtual void write(const QByteArray &bytes) = 0;
    // Bytes written but not yet taken by the operating system.
    virtual qint64 pending_bytes() const = 0;
    // Hangs up on the client after what is pending has gone out, where the
    // transport allows; the unit can be reached again afterwards.
    virtual void end_session() = 0;
    // Hangs up at once, throwing away what is pending (TCP: a reset). Where
    // the transport knows no such thing, the same as end_session().
    virtual void reset_session() { end_session(); }

signals:
    void session_started();
    void session_ended();
    void received(const QByteArray &bytes);
};
