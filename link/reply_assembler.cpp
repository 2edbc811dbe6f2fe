// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/reply_assembler.h"

// Gathers one reply as Latin-1 text across reads, then sorts a complete one into ACK, NAK or data.
void Reply_assembler::take(const QByteArray &bytes)
{
    const int nul = bytes.indexOf('\0');
    received += QString::fromLatin1(nul < 0 ? bytes : bytes.left(nul));
}

bool Reply_assembler::complete() const
{
    return received.count(QLatin1Char('\r')) == 1;
}

void trim_reply_end(QString &text)
{
    // The order counts: "5\r\n " becomes "5", but "5 \r" keeps its blank.
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    while (text.endsWith(QLatin1Char('\r')))
        text.chop(1);
}

int classify_reply(const QString &complete_reply, QString &reply)
{
    reply = complete_reply;
    // ACK is tested first and anywhere in the text, so a reply holding both words is an ack.
    if (reply.contains(QLatin1String("ACK")))
        return Reply_class::ack;
    if (reply.contains(QLatin1String("NAK")))
        return Reply_class::nak;
    trim_reply_end(reply);
    return Reply_class::data;
}
