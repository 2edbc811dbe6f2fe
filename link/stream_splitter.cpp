// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/stream_splitter.h"

#include "link/sample_line.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>

namespace {

bool holds_ack_or_nak(const char *begin, const char *end)
{
    // fromRawData() copies nothing, so this array must not outlive the bytes it looks at.
    const QByteArray line = QByteArray::fromRawData(begin, int(end - begin));
    return line.contains("ACK") || line.contains("NAK");
}

} // namespace

void Stream_splitter::append(const char *bytes, qint64 size)
{
    const char *const end = bytes + size;
    // Only the NUL bytes are left out: the pieces around them are joined, so "12\0" followed by
    // "34" is buffered as "1234".
    for (const char *piece = bytes; piece < end;) {
        const void *nul = std::memchr(piece, '\0', size_t(end - piece));
        const char *piece_end = nul ? static_cast<const char *>(nul) : end;
        buffer.append(piece, int(piece_end - piece));
        piece = piece_end + 1;
    }
}

qint64 Stream_splitter::read_from(QIODevice &device, qint64 max_bytes)
{
    const int at = buffer.size();
    buffer.resize(at + int(max_bytes));
    const qint64 got = device.read(buffer.data() + at, max_bytes);
    buffer.resize(at + int(std::max<qint64>(got, 0)));
    drop_nul_bytes(at);
    return got;
}

void Stream_splitter::drop_nul_bytes(int at)
{
    char *const begin = buffer.data();
    char *const end = begin + buffer.size();
    char *kept = static_cast<char *>(std::memchr(begin + at, '\0', size_t(end - begin - at)));
    if (!kept)
        return;
    for (const char *p = kept; p != end; ++p)
        if (*p != '\0')
            *kept++ = *p;
    buffer.truncate(int(kept - begin));
}

void Stream_splitter::expect_reply(Reply_line wanted_line)
{
    // The buffer is kept, so a line already waiting in it can still be taken as the reply.
    wanted = wanted_line;
    expecting = true;
    reply_found = false;
    reply.clear();
}

QByteArray Stream_splitter::take_reply()
{
    expecting = false;
    reply_found = false;
    QByteArray taken;
    taken.swap(reply);
    return taken;
}

void Stream_splitter::clear()
{
    buffer.clear();
    reply.clear();
    expecting = false;
    reply_found = false;
}

bool Stream_splitter::split(quint32 layout, Sample_sink &sink)
{
    // A found reply blocks splitting until take_reply() or clear() is called, or expect_reply()
    // starts anew; meanwhile samples wait in the buffer.
    if (reply_found)
        return true;
    const char *const begin = buffer.constData();
    const char *const end = begin + buffer.size();
    const char *line_begin = begin;
    Sample_line sample;
    while (line_begin != end) {
        const void *found = std::memchr(line_begin, '\r', size_t(end - line_begin));
        if (!found)
            break;
        const char *line_end = static_cast<const char *>(found);
        // Samples are tried first, so a reply that reads as a sample line goes to the sink. A line
        // that is neither a sample nor a wanted reply is dropped.
        if (parse_sample_line(line_begin, line_end, layout, sample)) {
            sink.file(sample);
        } else if (expecting) {
            const char *text_begin = line_begin;
            const char *text_end = line_end;
            trim_line(text_begin, text_end);
            // An empty line answers too: it is one complete line, a data reply with no text.
            const bool answers
                = wanted == Reply_line::any || holds_ack_or_nak(text_begin, text_end);
            if (answers) {
                // The reply runs from the first byte after any leading "\n" through the "\r",
                // which the + 1 takes in.
                reply = QByteArray(text_begin, int(line_end - text_begin) + 1);
                reply_found = true;
                line_begin = line_end + 1;
                break;
            }
        }
        line_begin = line_end + 1;
    }
    // Removed in one go after the loop, because changing the buffer earlier would invalidate the
    // pointers into it. An unfinished last line stays for the next call.
    buffer.remove(0, int(line_begin - begin));
    // Only an overlong line without an end is thrown away; complete lines waiting behind a reply
    // contain a "\r" and are kept.
    if (buffer.size() > line_limit && !buffer.contains('\r'))
        buffer.clear();
    return reply_found;
}
