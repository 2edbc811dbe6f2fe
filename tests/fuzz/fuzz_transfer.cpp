// SPDX-License-Identifier: GPL-3.0-or-later
// An SD listing or file read as the reads deliver it: the transfer ends exactly where a read
// ends on the unit's ACK line (not before the size the unit reported), keeps every other byte in
// order, NUL bytes included, counts every byte it received, gives up past its size cap and
// tells when it stopped keeping lines past its line cap.
#include "link/listing.h"
#include "link/transfer_assembler.h"
#include "tests/fuzz/fuzz_input.h"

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
    bool cut = false;
};

struct Settings
{
    qint64 limit = 256 * 1024 * 1024;
    qint64 expected_size = -1; // -1: the unit reported none
    qint64 line_end_limit = -1; // -1: keep every line
};

qint64 line_ends(const QByteArray &bytes)
{
    return bytes.count('\r') + bytes.count('\n');
}

Result transfer(const QList<QByteArray> &reads, const Settings &settings)
{
    Transfer_assembler assembler(settings.limit);
    if (settings.expected_size >= 0)
        assembler.expect_content_size(settings.expected_size);
    if (settings.line_end_limit >= 0)
        assembler.keep_at_most_line_ends(settings.line_end_limit);
    Result result;
    QByteArray so_far; // every byte received, NUL bytes included: all of it is content
    qint64 received = 0;
    for (const QByteArray &read : reads) {
        received += read.size();
        so_far += read;
        result.progress = assembler.take(read);
        FUZZ_CHECK(assembler.received() == received);
        if (result.progress == Transfer_assembler::Progress::too_large) {
            FUZZ_CHECK(received > settings.limit);
            FUZZ_CHECK(assembler.chunks().isEmpty());
            return result;
        }
        FUZZ_CHECK(received <= settings.limit);
        const int ack = ack_line_at_end(so_far, true);
        const bool enough
            = settings.expected_size < 0 || so_far.size() - ack >= settings.expected_size;
        if (result.progress == Transfer_assembler::Progress::acknowledged) {
            // It ends on the ACK line of this read, once the reported size is in.
            FUZZ_CHECK(ack > 0 && enough);
            result.cut = assembler.cut();
            result.content = joined(assembler.chunks());
            if (result.cut)
                FUZZ_CHECK(so_far.startsWith(result.content));
            else
                FUZZ_CHECK(result.content == so_far.left(so_far.size() - ack));
            result.names = listing_file_names(assembler.chunks());
            return result;
        }
        FUZZ_CHECK(ack == 0 || !enough);
    }
    result.cut = assembler.cut();
    result.content = joined(assembler.chunks());
    qint64 kept = 0;
    for (const QString &chunk : assembler.chunks()) {
        FUZZ_CHECK(!chunk.isEmpty());
        kept += chunk.size();
    }
    FUZZ_CHECK(assembler.content_size() == kept);
    if (result.cut) {
        FUZZ_CHECK(so_far.startsWith(result.content));
        FUZZ_CHECK(line_ends(result.content) > settings.line_end_limit);
    } else {
        FUZZ_CHECK(result.content == so_far);
        FUZZ_CHECK(settings.line_end_limit < 0 || line_ends(so_far) <= settings.line_end_limit);
    }
    result.names = listing_file_names(assembler.chunks());
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const Fuzz_input input(data, size);
    const QByteArray body = (input.option(1) & 1) ? input.repeated_body(64) : input.body;
    Settings settings;
    if (input.option(0) != 0)
        settings.limit = qint64(input.option(0)) * 64;
    // The size the unit reported: none, the true one, or one that is wrong.
    const int ack_length = ack_line_at_end(body, true);
    const int size_mode = (input.option(1) >> 1) & 3;
    if (size_mode == 1)
        settings.expected_size = body.size() - ack_length;
    else if (size_mode == 2)
        settings.expected_size = input.option(1) >> 3;
    if ((input.option(1) >> 3) & 1)
        settings.line_end_limit = input.option(1) >> 4;

    const Result cut = transfer(input.chunks_of(body), settings);
    const Result whole = transfer({body}, settings);

    // The names of a listing do not depend on where the reads cut it.
    FUZZ_CHECK(
        listing_file_names({QString::fromLatin1(cut.content.constData(), cut.content.size())})
        == cut.names);

    // With one ACK line only, at the very end, or with the true size reported, the cuts change
    // nothing.
    const bool true_size = size_mode == 1 && ack_length > 0;
    const bool one_ack_line = size_mode != 2 && ack_lines(body) == 1 && ack_length > 0;
    if ((true_size || one_ack_line) && body.size() <= settings.limit && !cut.cut && !whole.cut) {
        FUZZ_CHECK(cut.progress == Transfer_assembler::Progress::acknowledged);
        FUZZ_CHECK(whole.progress == Transfer_assembler::Progress::acknowledged);
        FUZZ_CHECK(cut.content == whole.content);
        FUZZ_CHECK(cut.names == whole.names);
    }
    return 0;
}
