// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// Outcome of one exchange with the unit.
namespace Reply_class {
constexpr int none = 0; // no complete reply (time-out, several lines, request refused)
constexpr int ack = 1;
constexpr int nak = 2;
constexpr int data = 3;
} // namespace Reply_class

// What a request is answered with.
enum class Expected_reply {
    any, // one line of any kind
    // A query: a data line, or NAK when refused. A line that is only "ACK" cannot answer it: it
    // is the repeated acknowledgement of an earlier setting, arriving just before or after the
    // answer, and is set aside.
    data
};

// Collects the bytes of one reply as the reads deliver them and tells when the reply is complete
// and what class it is. No I/O: the channel feeds it what each read returned.
class Reply_assembler
{
public:
    explicit Reply_assembler(Expected_reply expected = Expected_reply::any) : expected(expected) { }

    void clear() { received.clear(); }
    // Appends one read's bytes, NUL bytes included.
    void take(const QByteArray &bytes);
    // Exactly one "\r": one line. Two lines are never complete. A query's answer is complete
    // when one line remains once its bare acknowledgements are set aside.
    bool complete() const;
    // Complete once the reads have ended: an acknowledgement alone then answers a query too.
    bool complete_when_no_more_comes() const;
    // The text that answers: everything taken, less the bare acknowledgements beside a query's
    // answer. Until a query is complete, or when nothing but acknowledgements came, everything.
    QString answer() const;
    // Everything taken so far, as Latin-1 text, untrimmed.
    const QString &text() const { return received; }

private:
    // The text without lines that are only "ACK" (with their line feeds and blanks).
    QString without_bare_acknowledgements() const;

    Expected_reply expected;
    QString received;
};

// The class of a complete reply; reply receives the text as the class keeps it (raw for ACK and
// NAK, without trailing blanks, line feeds and carriage returns for data).
int classify_reply(const QString &complete_reply, QString &reply);

// Removes trailing characters in three passes: blanks, then "\n", then "\r".
void trim_reply_end(QString &text);
