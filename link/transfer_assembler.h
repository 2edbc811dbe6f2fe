// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// How long and how large an SD transfer may be. A unit may send slowly, but not for ever.
struct Transfer_limits
{
    // Names kept of one listing; the rest is reported as cut.
    int name_limit = 10000;
    // Whole time of an SD listing, and again of the size queries that follow it.
    qint64 listing_ms = 5 * 60 * 1000;
    // Whole time of a file read: floor_ms plus the reported size at min_bytes_per_second (a
    // serial link at 9600 baud carries about 960), at most ceiling_ms; ceiling_ms when the
    // size is unknown.
    qint64 floor_ms = 30 * 1000;
    qint64 min_bytes_per_second = 200;
    qint64 ceiling_ms = 30 * 60 * 1000;

    qint64 read_time_limit_ms(qint64 expected_size) const;
};

// Gathers the chunks of one multi-chunk transfer (SD listing, file read) as the reads deliver
// them and recognises the unit's closing ACK line; no I/O, the channel feeds it what each read
// returned. The chunks it keeps hold the transferred data without the ACK line.
class Transfer_assembler
{
public:
    enum class Progress {
        receiving, // more to come
        acknowledged, // the ACK line arrived: the transfer is over
        too_large // the unit sent more than size_limit: treat it as broken
    };

    explicit Transfer_assembler(qint64 size_limit = 256 * 1024 * 1024) : size_limit(size_limit) { }

    // The unit announced this many bytes of content: an ACK line that comes before them is
    // content too (a file may hold a line "ACK").
    void expect_content_size(qint64 size) { expected_size = size; }
    // Stops keeping content once it holds more than this many line ends; the transfer still
    // runs to its ACK line, and cut() tells that content was dropped.
    void keep_at_most_line_ends(qint64 count) { line_end_limit = count; }
    bool cut() const { return was_cut; }

    // One read's bytes, every one of them content (NUL bytes included) until the ACK line.
    Progress take(const QByteArray &bytes);
    const QList<QString> &chunks() const { return kept_chunks; }
    QList<QString> take_chunks();
    // Bytes as received, everything counted.
    qint64 received() const { return received_bytes; }
    // Bytes kept in the chunks.
    qint64 content_size() const;

private:
    qint64 size_limit;
    QList<QString> kept_chunks;
    // Follows the end of what was received, to recognise the ACK line across chunk
    // boundaries: the last bytes before the closing run of blanks and line ends, and that run.
    void follow_the_end(const QByteArray &bytes);
    // Length of the ACK line at the end of what was received, 0 when there is none.
    qint64 acknowledgement_line_length() const;

    QByteArray text_tail;
    QByteArray end_run_tail;
    qint64 end_run_length = 0;
    bool end_run_has_cr = false;
    qint64 received_bytes = 0;
    qint64 kept_bytes = 0;
    qint64 expected_size = -1;
    qint64 line_end_limit = -1;
    qint64 line_ends = 0;
    bool was_cut = false;
};
