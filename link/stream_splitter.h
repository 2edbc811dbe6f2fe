// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QtGlobal>

class QIODevice;
struct Sample_line;

// Which line of the incoming text answers a request sent while the unit streams.
enum class Reply_line {
    any, // the first line that is not a sample line, an empty one included
    acknowledgement // the first line holding ACK or NAK; other non-sample lines are garbage
};

// Receives the sample lines a splitter finds, in arrival order.
class Sample_sink
{
public:
    virtual ~Sample_sink() = default;
    virtual void file(const Sample_line &line) = 0;
};

// Cuts the unit's stream into lines and files the sample lines; no I/O, the channel feeds it
// what each read returned. While a reply is expected, the first line that answers is kept
// instead of being dropped as garbage, however much stream text surrounds it.
class Stream_splitter
{
public:
    // An unterminated line longer than this is garbage and dropped.
    static constexpr int line_limit = 64 * 1024;

    // Appends received bytes; NUL bytes never belong to a line and are dropped.
    void append(const char *bytes, qint64 size);
    void append(const QByteArray &bytes) { append(bytes.constData(), bytes.size()); }
    // Reads at most max_bytes of what waits on device straight behind the text kept, as
    // append() would take them; returns what read() returned.
    qint64 read_from(QIODevice &device, qint64 max_bytes);
    // From now on, the first line that answers as wanted is kept as the reply.
    void expect_reply(Reply_line wanted);
    // Files every complete sample line into sink, in order. With a reply expected, stops after
    // the line that answers; the text behind it stays for later. Non-sample lines that do not
    // answer are dropped. Returns true when a reply line is held.
    bool split(quint32 layout, Sample_sink &sink);
    bool has_reply() const { return reply_found; }
    // The reply line from its first character through its "\r"; ends the expectation.
    QByteArray take_reply();
    // Drops the buffered text and any expectation.
    void clear();
    // Received text not yet split: the start of a line cut by a read (or what follows a reply).
    const QByteArray &pending() const { return buffer; }
    int pending_size() const { return buffer.size(); }

private:
    // Removes the NUL bytes from the buffer, from at on.
    void drop_nul_bytes(int at);

    QByteArray buffer;
    QByteArray reply;
    Reply_line wanted = Reply_line::any;
    bool expecting = false;
    bool reply_found = false;
};
