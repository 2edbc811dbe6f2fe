// SPDX-License-Identifier: GPL-3.0-or-later
// The reply of one exchange as the reads deliver it: completeness and class, whatever the cuts.
#include "link/reply_assembler.h"
#include "tests/fuzz/fuzz_input.h"

#include <QString>

namespace {

// What the exchange keeps of the reads: every byte, NUL bytes included, as Latin-1.
QString expected_text(const QList<QByteArray> &reads)
{
    QString text;
    for (const QByteArray &read : reads)
        text += QString::fromLatin1(read.constData(), read.size());
    return text;
}

// The class of a complete reply and the text it keeps, written out from the rules of the
// protocol rather than from the channel's code.
int expected_class(const QString &complete, QString &kept)
{
    kept = complete;
    if (complete.contains(QLatin1String("ACK")))
        return Reply_class::ack;
    if (complete.contains(QLatin1String("NAK")))
        return Reply_class::nak;
    int end = kept.size();
    for (const QChar trailing : {QChar(' '), QChar('\n'), QChar('\r')}) {
        while (end > 0 && kept[end - 1] == trailing)
            --end;
    }
    kept.truncate(end);
    return Reply_class::data;
}

void check_reads(const QList<QByteArray> &reads)
{
    Reply_assembler assembler;
    qint64 fed = 0;
    for (const QByteArray &read : reads) {
        assembler.take(read);
        fed += read.size();
        FUZZ_CHECK(assembler.text().size() <= fed);
    }
    const QString text = expected_text(reads);
    FUZZ_CHECK(assembler.text() == text);
    FUZZ_CHECK(assembler.complete() == (text.count(QLatin1Char('\r')) == 1));
    // A query's reply: the same text, and once complete a single line that answers; a reply
    // complete for any request stays complete for a query once no more comes.
    Reply_assembler query(Expected_reply::data);
    for (const QByteArray &read : reads)
        query.take(read);
    FUZZ_CHECK(query.text() == text);
    if (query.complete())
        FUZZ_CHECK(query.answer().count(QLatin1Char('\r')) == 1);
    if (assembler.complete()) {
        FUZZ_CHECK(query.complete_when_no_more_comes());
        if (query.complete())
            FUZZ_CHECK(query.answer() == text);
    }
    if (!assembler.complete())
        return;
    QString reply;
    QString expected_reply;
    const int reply_class = classify_reply(assembler.text(), reply);
    FUZZ_CHECK(reply_class == expected_class(assembler.text(), expected_reply));
    FUZZ_CHECK(reply == expected_reply);
    if (reply_class == Reply_class::data)
        FUZZ_CHECK(!reply.endsWith(QLatin1Char('\r')));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const Fuzz_input input(data, size);
    const QList<QByteArray> reads = input.chunks_of(input.body);
    check_reads(reads);
    check_reads({input.body});

    // Without NUL bytes the cuts change nothing.
    const QByteArray clean = without_nul_bytes(input.body);
    Reply_assembler whole;
    whole.take(clean);
    Reply_assembler pieces;
    for (const QByteArray &read : input.chunks_of(clean))
        pieces.take(read);
    FUZZ_CHECK(whole.text() == pieces.text());
    FUZZ_CHECK(whole.complete() == pieces.complete());
    return 0;
}
