// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>
#include <QQueue>
#include <QTimer>

class Transport;

// Hands a session's output to its transport. Normally every write goes out at
// once; with split replies each write is cut into up to four pieces of a few
// bytes that follow each other a few milliseconds apart.
class Wire_writer : public QObject
{
    Q_OBJECT

public:
    Wire_writer(Transport &transport, bool split, QObject *parent = nullptr);

    void send(const QByteArray &bytes);
    // Sends the write in two pieces: the first `at` bytes now, the rest
    // `delay_ms` later (a line cut by the wire). Later writes stay behind it.
    void send_cut(const QByteArray &bytes, int at, int delay_ms);
    // Nothing waits here any more (the transport may still hold bytes).
    bool idle() const { return pieces.isEmpty(); }
    qint64 backlog() const;
    void clear();

signals:
    void became_idle();

private:
    void send_next_piece();

    Transport &transport;
    bool split;
    struct Piece
    {
        QByteArray bytes;
        int delay_ms = 0; // wait before the piece after this one
    };
    void enqueue(const QByteArray &bytes, int delay_ms);

    QQueue<Piece> pieces;
    qint64 queued_bytes = 0;
    QTimer piece_timer;
    unsigned round = 0;
};
