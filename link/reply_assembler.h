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

// Collects the bytes of one reply as the reads deliver them and tells when the reply is complete
// and what class it is. No I/O: the channel feeds it what each read returned.
class Reply_assembler
{
public:
    void clear() { received.clear(); }
    // Appends one read's bytes; those after a NUL byte are dropped with it.
    void take(const QByteArray &bytes);
    // Exactly one "\r": one line. Two lines are never complete.
    bool complete() const;
    // Everything taken so far, as Latin-1 text, untrimmed.
    const QString &text() const { return received; }

private:
    QString received;
};

// The class of a complete reply; reply receives the text as the class keeps it (raw for ACK and
// NAK, without trailing blanks, line feeds and carriage returns for data).
int classify_reply(const QString &complete_reply, QString &reply);

// Removes trailing characters in three passes: blanks, then "\n", then "\r".
void trim_reply_end(QString &text);
