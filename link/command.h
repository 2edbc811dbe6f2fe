// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/batch_filler.h"
#include "link/link_transport.h"
#include "link/reply_assembler.h"
#include "link/stream_splitter.h"
#include "link/transfer_assembler.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QVector>

#include <functional>

class QIODevice;

// Request/reply layer of the wire protocol to one unit, used only from the device thread. It
// knows nothing about what the commands mean.
class Command : public QObject
{
public:
    using Reply_line = ::Reply_line;
    using Request_bytes = ::Request_bytes;

    // The transport is open already and outlives the channel.
    Command(Link_transport *transport, const int *reply_timeout, QObject *parent = nullptr);

    // One request line, one reply line; returns a Reply_class value. A query expects data: a
    // repeated acknowledgement of an earlier setting that rides with its answer is set aside.
    int send(const QString &text, Request_bytes bytes = Request_bytes::as_typed,
        Expected_reply expected = Expected_reply::any);
    // An exchange while the unit streams (or may stream) sample lines. When stream_running, the
    // bytes already waiting belong to the stream; otherwise they are stale and discarded. Sample
    // lines before the reply are filed into the stream batch, the text after it stays in the
    // splitter. The whole wait is bounded by one reply_timeout.
    int send_amid_stream(const QString &text, bool stream_running, Reply_line wanted);
    // A transfer of many chunks ended by the unit's ACK line (SD listing, file read); true when
    // it ended so. chunks then holds the received data without the ACK line. With expected_size
    // (the size the unit reported for a file) an ACK line before that many bytes is content,
    // and the whole transfer is bounded in time by transfer_limits. The request goes as listed.
    // on_progress hears the bytes received so far: once when the request has gone, then at
    // most every progress_interval_ms while bytes arrive.
    bool send_listing(const QString &text, qint64 expected_size = -1,
        const std::function<void(qint64 received)> &on_progress = {});
    // Files the sample lines waiting on the transport into the stream batch, without waiting;
    // true when it holds lines not yet taken.
    bool read_stream();
    // The same for at most about max_bytes of what is waiting; true when more stays waiting.
    bool read_stream_part(qint64 max_bytes);
    // Files the last bytes of a wire that went away, together with what was waiting; a reply
    // among them answers nothing any more.
    void file_last_bytes(const QByteArray &bytes);
    // Drops the sample lines filed and not yet taken, and the chunks of the last transfer.
    void clear_stream();

    // Sample lines are filed into this batch (by default one of the command's own); the last
    // stream_lines() of it are the lines filed and not yet taken, whose time column holds
    // their counters as read.
    void file_stream_into(Sample_batch *batch) { filer.fill_into(batch); }
    const Sample_batch &stream() const { return filer.batch(); }
    int stream_lines() const { return filer.lines(); }
    // The channels the lines not yet taken carry (the layout they were filed with).
    quint32 stream_lines_layout() const { return filer.filed_layout(); }
    // The owner has taken the lines filed: they stay in the batch, and the next ones count
    // anew.
    void take_stream_lines() { filer.take_lines(); }
    // A batch of the stream just published; see Batch_filler::recycle.
    void recycle_batch(const Sample_batch &published) { filer.recycle(published); }
    // Status word of the last sample line filed.
    quint32 stream_status() const { return filer.last_status; }

    // A request the unit would read as more than one line is never sent.
    static bool is_single_line(const QString &text);

    // An unterminated stream line longer than this is garbage and dropped.
    static constexpr int stream_line_limit = Stream_splitter::line_limit;

    // Most sample lines filed while one request waits amid the stream: a unit that sends more
    // without answering is flooding, and the wait ends (class 0) so memory stays bounded.
    int amid_stream_line_limit = 4 * 1024 * 1024;
    // Longest SD transfer accepted; a unit that sends more is treated as broken.
    qint64 listing_size_limit = 256 * 1024 * 1024;
    Transfer_limits transfer_limits;
    // Shortest time between two progress reports of one transfer.
    qint64 progress_interval_ms = 200;
    // The last send_listing stopped keeping names at transfer_limits.name_limit.
    bool chunks_cut = false;

    // The owner asked the thread to end: every wait gives up within one reply_timeout.
    static bool interrupted();
    // The next request need not wait for the reply the last one still owes: any answer to it
    // will do (the greeting's second blank).
    void forget_owed_reply() { reply_owed = false; }

    QString reply;
    // Received stream text not yet split into lines: the start of a line cut by a read.
    Stream_splitter stream_splitter;
    QList<QString> chunks;
    // The channels the unit's sample lines carry (a copy of acq_type).
    quint32 stream_layout = 0;
    Link_transport *transport;
    int reply_timeout;

private:
    QIODevice *device() const;
    bool transport_open() const;
    // Before a request: lets a reply still owed for a request that timed out arrive and drops
    // it, then drops everything else waiting, so no late answer is taken for this request.
    void prepare_request();
    void note_outcome(bool answered, bool bytes_arrived, bool line_ended);
    // Moves what is waiting on the transport into the splitter, filing sample lines as it goes;
    // stops reading once an expected reply has arrived.
    void take_into_stream_buffer(qint64 max_bytes = -1);
    void split_stream();

    // A request timed out: its reply may still come, late.
    bool reply_owed = false;
    // The unit let even an owed reply go unsent: it is silent, not late.
    bool unit_silent = false;
    Sample_batch own_stream;
    Batch_filler filer {&own_stream};
};
