// SPDX-License-Identifier: GPL-3.0-or-later
// The sample stream as the reads deliver it, with or without a reply awaited amid it: every
// sample line filed once and in order whatever the cuts, none invented, the awaited reply never
// lost however much stream surrounds it, the buffer within its cap.
#include "link/sample_line.h"
#include "link/stream_splitter.h"
#include "tests/fuzz/fuzz_input.h"

#include <cstring>
#include <vector>

namespace {

bool same_sample(const Sample_line &a, const Sample_line &b)
{
    return std::memcmp(&a.counter, &b.counter, sizeof a.counter) == 0 && a.status == b.status
        && std::memcmp(&a.current, &b.current, sizeof a.current) == 0
        && std::memcmp(&a.head, &b.head, sizeof a.head) == 0
        && std::memcmp(&a.ext, &b.ext, sizeof a.ext) == 0
        && std::memcmp(&a.adc, &b.adc, sizeof a.adc) == 0;
}

class Recorder : public Sample_sink
{
public:
    void file(const Sample_line &line) override { samples.push_back(line); }
    std::vector<Sample_line> samples;
};

struct Outcome
{
    std::vector<Sample_line> samples;
    QByteArray reply; // empty: none found
    QByteArray rest; // text left after the last complete line
};

// Any line that is no sample answers, an empty one included (a data reply without text); an
// acknowledgement is a line holding ACK or NAK.
bool answers(const char *begin, const char *end, Reply_line wanted)
{
    trim_line(begin, end);
    if (wanted == Reply_line::any)
        return true;
    const QByteArray line(begin, int(end - begin));
    return line.contains("ACK") || line.contains("NAK");
}

// The whole text at once, line by line, without the splitter.
Outcome expected(const QByteArray &text, quint32 layout, bool expecting, Reply_line wanted)
{
    Outcome out;
    int start = 0;
    for (int end = text.indexOf('\r'); end >= 0; end = text.indexOf('\r', start)) {
        Sample_line sample;
        const char *begin = text.constData() + start;
        const char *line_end = text.constData() + end;
        if (parse_sample_line(begin, line_end, layout, sample)) {
            out.samples.push_back(sample);
        } else if (expecting && out.reply.isEmpty() && answers(begin, line_end, wanted)) {
            const char *text_begin = begin;
            const char *text_end = line_end;
            trim_line(text_begin, text_end);
            out.reply = QByteArray(text_begin, int(line_end - text_begin) + 1);
        }
        start = end + 1;
    }
    out.rest = text.mid(start);
    return out;
}

Outcome split_in_reads(
    const QList<QByteArray> &reads, quint32 layout, bool expecting, Reply_line wanted)
{
    Stream_splitter splitter;
    Recorder sink;
    Outcome out;
    if (expecting)
        splitter.expect_reply(wanted);
    for (const QByteArray &read : reads) {
        splitter.append(read);
        // As the channel does: once the reply is held, take it and split on.
        while (splitter.split(layout, sink)) {
            FUZZ_CHECK(out.reply.isEmpty());
            out.reply = splitter.take_reply();
            FUZZ_CHECK(out.reply.endsWith('\r'));
        }
        FUZZ_CHECK(!splitter.pending().contains('\r'));
        FUZZ_CHECK(splitter.pending_size() <= Stream_splitter::line_limit);
        FUZZ_CHECK(!splitter.pending().contains('\0'));
    }
    out.samples = std::move(sink.samples);
    out.rest = splitter.pending();
    return out;
}

// An unterminated line past the cap is dropped wherever a read ends, so only shorter lines
// give the same outcome for every cut.
bool lines_within_cap(const QByteArray &text)
{
    int start = 0;
    for (int end = text.indexOf('\r'); end >= 0; end = text.indexOf('\r', start)) {
        if (end - start > Stream_splitter::line_limit)
            return false;
        start = end + 1;
    }
    return text.size() - start <= Stream_splitter::line_limit;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const Fuzz_input input(data, size);
    const quint32 layout = input.option(0) & 0x0F; // above 7 too
    const int mode = input.option(1) % 3;
    const bool expecting = mode != 0;
    const Reply_line wanted = mode == 1 ? Reply_line::any : Reply_line::acknowledgement;
    // Bit 7 of the first option: a burst, the body repeated, past the size of one read piece.
    const int times = (input.option(0) & 0x80) ? 1 + (input.option(1) >> 2) * 4 : 1;
    const QByteArray stream = input.repeated_body(times);

    const Outcome got = split_in_reads(input.chunks_of(stream), layout, expecting, wanted);
    const QByteArray text = without_nul_bytes(stream);
    if (!lines_within_cap(text))
        return 0;
    const Outcome want = expected(text, layout, expecting, wanted);
    FUZZ_CHECK(got.samples.size() == want.samples.size());
    for (size_t i = 0; i < got.samples.size(); ++i)
        FUZZ_CHECK(same_sample(got.samples[i], want.samples[i]));
    FUZZ_CHECK(got.reply == want.reply);
    FUZZ_CHECK(got.rest == want.rest);
    return 0;
}
