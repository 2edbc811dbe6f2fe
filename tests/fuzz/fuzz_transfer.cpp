// An SD listing or file read as the reads deliver it: the transfer ends exactly where a read
// ends on the unit's ACK line, keeps every other byte (NUL bytes aside) in order, counts every
// byte it received, and gives up past its size cap.
#include "fuzz_input.h"
#include "listing.h"
#include "transfer_assembler.h"

#include <QStringList>

namespace {

// Length of the ACK line that ends text, or 0: "ACK" at the start of a line, then blanks,
// line feeds and carriage returns only, at least one carriage return among them.
int ack_line_at_end(const QByteArray &text, bool text_is_whole)
{
    int end = text.size();
    bool carriage_return = false;
    while (end > 0 && QByteArray(" \r\n").contains(text[end - 1])) {
        carriage_return = carriage_return || text[end - 1] == '\r';
        --end;
    }
    if (!carriage_return || end < 3 || !text.left(end).endsWith("ACK"))
        return 0;
    const int start = end - 3;
    const bool at_line_start
        = start == 0 ? text_is_whole : text[start - 1] == '\r' || text[start - 1] == '\n';
    return at_line_start ? text.size() - start : 0;
}

// How many places the text could end on an ACK line: "ACK" at a line start, followed by blanks
// and line ends among which a carriage return.
int ack_lines(const QByteArray &text)
{
    int count = 0;
    for (int at = text.indexOf("ACK"); at >= 0; at = text.indexOf("ACK", at + 1)) {
        if (at > 0 && text[at - 1] != '\r' && text[at - 1] != '\n')
            continue;
        for (int i = at + 3; i < text.size() && QByteArray(" \r\n").contains(text[i]); ++i) {
            if (text[i] == '\r') {
                ++count;
                break;
            }
        }
    }
    return count;
}

QByteArray joined(const QList<QString> &chunks)
{
    return chunks.join(QString()).toLatin1();
}

struct Result
{
    Transfer_assembler::Progress progress = Transfer_assembler::Progress::receiving;
    QByteArray content;
    QStringList names;
};

Result transfer(const QList<QByteArray> &reads, qint64 limit)
{
    Transfer_assembler assembler(limit);
    Result result;
    QByteArray kept_so_far; // without NUL bytes
    qint64 received = 0;
    for (const QByteArray &read : reads) {
        received += read.size();
        kept_so_far += without_nul_bytes(read);
        result.progress = assembler.take(read);
        FUZZ_CHECK(assembler.received() == received);
        if (result.progress == Transfer_assembler::Progress::too_large) {
            FUZZ_CHECK(received > limit);
            FUZZ_CHECK(assembler.chunks().isEmpty());
            return result;
        }
        FUZZ_CHECK(received <= limit);
        const int ack = ack_line_at_end(kept_so_far, true);
        if (result.progress == Transfer_assembler::Progress::acknowledged) {
            // It ends on the ACK line of this read and keeps everything before it.
            FUZZ_CHECK(ack > 0);
            FUZZ_CHECK(joined(assembler.chunks()) == kept_so_far.left(kept_so_far.size() - ack));
            result.content = joined(assembler.chunks());
            result.names = listing_file_names(assembler.chunks());
            return result;
        }
        FUZZ_CHECK(ack == 0);
        FUZZ_CHECK(assembler.content_size() == kept_so_far.size());
    }
    qint64 kept = 0;
    for (const QString &chunk : assembler.chunks()) {
        FUZZ_CHECK(!chunk.isEmpty());
        kept += chunk.size();
    }
    FUZZ_CHECK(assembler.content_size() == kept);
    FUZZ_CHECK(joined(assembler.chunks()) == kept_so_far);
    result.content = joined(assembler.chunks());
    result.names = listing_file_names(assembler.chunks());
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const Fuzz_input input(data, size);
    const qint64 limit = input.option(0) == 0 ? 256 * 1024 * 1024 : qint64(input.option(0)) * 64;
    const QByteArray body = (input.option(1) & 1) ? input.repeated_body(64) : input.body;

    const Result cut = transfer(input.chunks_of(body), limit);
    const Result whole = transfer({body}, limit);

    // The names of a listing do not depend on where the reads cut it.
    FUZZ_CHECK(listing_file_names({QString::fromLatin1(cut.content)}) == cut.names);

    // With one ACK line only, at the very end, the cuts change nothing.
    const QByteArray text = without_nul_bytes(body);
    if (ack_lines(text) == 1 && ack_line_at_end(text, true) > 0 && body.size() <= limit) {
        FUZZ_CHECK(cut.progress == Transfer_assembler::Progress::acknowledged);
        FUZZ_CHECK(whole.progress == Transfer_assembler::Progress::acknowledged);
        FUZZ_CHECK(cut.content == whole.content);
        FUZZ_CHECK(cut.names == whole.names);
    }
    return 0;
}
