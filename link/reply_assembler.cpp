// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/reply_assembler.h"

void Reply_assembler::take(const QByteArray &bytes)
{
    // A NUL is a character like any other: cutting the read there also cut the line end that
    // followed, and the reply never ended. The QByteArray overload of fromLatin1 stops at a NUL.
    received += QString::fromLatin1(bytes.constData(), bytes.size());
}

namespace {

bool one_line(const QString &text)
{
    return text.count(QLatin1Char('\r')) == 1;
}

bool is_line_padding(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char(' ');
}

} // namespace

QString Reply_assembler::without_bare_acknowledgements() const
{
    QString kept;
    int start = 0;
    for (int end = received.indexOf(QLatin1Char('\r')); end >= 0;
         end = received.indexOf(QLatin1Char('\r'), start)) {
        // A "\r\n" unit ends a line with the line feeds that open the next piece.
        int after = end + 1;
        while (after < received.size() && received.at(after) == QLatin1Char('\n'))
            ++after;
        const QStringView line = QStringView(received).mid(start, end - start);
        qsizetype first = 0;
        qsizetype last = line.size();
        while (first < last && is_line_padding(line.at(first)))
            ++first;
        while (last > first && is_line_padding(line.at(last - 1)))
            --last;
        if (line.mid(first, last - first) != QLatin1String("ACK"))
            kept += QStringView(received).mid(start, after - start);
        start = after;
    }
    kept += QStringView(received).mid(start);
    return kept;
}

bool Reply_assembler::complete() const
{
    if (expected == Expected_reply::data)
        return one_line(without_bare_acknowledgements());
    return one_line(received);
}

bool Reply_assembler::complete_when_no_more_comes() const
{
    // An acknowledgement alone answers a query as it would any other request.
    return complete() || one_line(received);
}

QString Reply_assembler::answer() const
{
    if (expected == Expected_reply::data) {
        const QString kept = without_bare_acknowledgements();
        if (one_line(kept))
            return kept;
    }
    return received;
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
