// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/unit_session.h"

#include "sim/reply.h"
#include "sim/time_source.h"
#include "sim/transport.h"
#include "sim/unit_interpreter.h"
#include "sim/wire_log.h"

#include <cmath>

namespace {
// The interval of the ticker while no acquisition is active; adjust_tick_interval() shortens it
// for a run.
constexpr int idle_tick_ms = 100;
constexpr int overlong_length = 1024 * 1024;

// Exactly 1048576 bytes with no line end, so a reader waiting for one finds none in it. The text
// is 25 bytes long; 41944 copies overshoot to 1048600 and are cut back.
QByteArray overlong_line()
{
    QByteArray line;
    line.reserve(overlong_length);
    while (line.size() < overlong_length)
        line.append("OVERLONG-LINE-0123456789-");
    line.truncate(overlong_length);
    return line;
}
} // namespace

Unit_session::Unit_session(int unit_index, Unit_interpreter &unit, Transport &transport,
    const Fault_options &faults, Wire_log *log, const Time_source &time, QObject *parent)
    : QObject(parent), unit_index(unit_index), unit(unit), transport(transport), faults(faults),
      log(log), time(time), line_end(faults.crlf ? "\r\n" : "\r"), gate(faults),
      writer(transport, faults.split_replies), garbage(line_end), live(line_end)
{
    // A client coming or going finds the unit without traces of the last one.
    connect(&transport, &Transport::session_started, this, &Unit_session::reset_session);
    connect(&transport, &Transport::session_ended, this, &Unit_session::reset_session);
    connect(&transport, &Transport::received, this, &Unit_session::receive);
    connect(&writer, &Wire_writer::became_idle, this, [this] {
        // An idle writer is not enough: between two paced chunks it is idle as well, and hanging
        // up then would cut the file short.
        if (drop_pending && chunks.isEmpty())
            drop_when_written();
    });
    chunk_timer.setSingleShot(true);
    connect(&chunk_timer, &QTimer::timeout, this, &Unit_session::send_next_chunk);
    ticker.setTimerType(Qt::PreciseTimer);
    connect(&ticker, &QTimer::timeout, this, &Unit_session::tick);
    last_tick_ns = time.monotonic_ns();
    ticker.start(idle_tick_ms);
}

// Clears what belongs to the connection and leaves the unit alone, so its settings and a running
// acquisition survive. Single-shot timers already under way cannot be recalled; the new session
// number makes them do nothing when they fire.
void Unit_session::reset_session()
{
    framer.reset();
    gate.reset();
    writer.clear();
    chunks.clear();
    chunk_timer.stop();
    held.clear();
    live.reset();
    ++session_number;
    late_replies_pending = 0;
    behind_late.clear();
    drop_pending = false;
    overflow_reported = false;
    streamed_ns = 0;
}

void Unit_session::receive(const QByteArray &bytes)
{
    for (const Request_framer::Request &request : framer.feed(bytes)) {
        if (log)
            log->record(unit_index, request.text);
        // A unit busy sending a file takes the next request only afterwards.
        if (!chunks.isEmpty() || !held.isEmpty())
            held.enqueue(request);
        else
            handle(request);
        if (drop_pending)
            return;
    }
}

void Unit_session::handle(const Request_framer::Request &request)
{
    const Fault_gate::Decision decision = gate.decide(request.text);
    if (live.silent(time.monotonic_ns()))
        return;
    answering_greeting = is_greeting(request.text);
    switch (decision.verdict) {
    case Fault_gate::Verdict::ignore:
        break;
    case Fault_gate::Verdict::nak:
        answer(Reply::single("NAK" + line_end));
        break;
    case Fault_gate::Verdict::overlong_line:
        answer(Reply::single(overlong_line()));
        break;
    case Fault_gate::Verdict::garbage:
        answer(Reply::single(QByteArray("\x80\xfe not a reply") + line_end));
        break;
    case Fault_gate::Verdict::answer:
        if (request.overlong) {
            answer(Reply::single("NAK" + line_end));
            break;
        }
        // Samples due before the request go out before its reply, so the
        // reply always falls between two whole sample lines.
        if (unit.streaming())
            pump_stream(time.monotonic_ns());
        answer(unit.handle(request.text));
        adjust_tick_interval();
        break;
    }
    if (decision.drop_after_reply) {
        drop_pending = true;
        if (writer.idle() && chunks.isEmpty())
            drop_when_written();
    }
}

void Unit_session::answer(const Reply &reply)
{
    if (reply.writes.isEmpty())
        return;
    // The greeting is always answered in time, so the link comes up.
    const int delay = answering_greeting ? 0 : live.take_reply_delay();
    if (delay > 0) {
        ++late_replies_pending;
        const unsigned session = session_number;
        // The reply and the session number are copied into the timer, as this call is long over
        // when it fires.
        QTimer::singleShot(
            delay, this, [this, reply, session] { send_late_reply(reply, session); });
        return;
    }
    // A unit answers in order: a reply behind a late one waits for it.
    if (late_replies_pending > 0) {
        behind_late.enqueue(reply);
        return;
    }
    send_reply(reply);
}

void Unit_session::send_late_reply(const Reply &reply, unsigned session)
{
    if (session != session_number)
        return;
    --late_replies_pending;
    send_reply(reply);
    // Replies held back go out only after the last late one. If A is delayed and B is not, B waits
    // in the queue and follows A at once.
    while (late_replies_pending == 0 && !behind_late.isEmpty())
        send_reply(behind_late.dequeue());
}

void Unit_session::send_reply(const Reply &reply)
{
    if (!reply.paced) {
        for (const QByteArray &bytes : reply.writes)
            write_out(reply.writes.size() == 1 ? live.with_stray_ack(live.widened(bytes)) : bytes);
        int duplicate_delay = 0;
        if (reply.writes.size() == 1
            && live.take_duplicate(reply.writes.first(), duplicate_delay)) {
            const QByteArray again = reply.writes.first();
            const unsigned session = session_number;
            QTimer::singleShot(duplicate_delay, this, [this, again, session] {
                if (session == session_number)
                    write_out(again);
            });
        }
        return;
    }
    for (const QByteArray &bytes : reply.writes)
        chunks.enqueue(bytes);
    send_next_chunk();
}

void Unit_session::write_out(const QByteArray &bytes)
{
    // A cut position set live beats the one from the start options, and either of them beats the
    // timed random cutting below.
    const int cut_at = live.cut_at() > 0 ? live.cut_at() : faults.cut_at;
    if (cut_at > 0) {
        writer.send_cut(bytes, cut_at, faults.cut_delay_ms);
        return;
    }
    if (live.cutting(time.monotonic_ns()) && bytes.size() > 1) {
        cut_seed = cut_seed * 1103515245u + 12345u;
        // The remainder lies in 0 to size - 2, so the cut falls between 1 and size - 1 and both
        // pieces hold at least one byte. A single byte is kept out above, as it would mean
        // dividing by zero. The shift drops the low bits, which repeat quickly in this kind of
        // generator.
        writer.send_cut(bytes, 1 + int((cut_seed >> 8) % quint32(bytes.size() - 1)), 5);
        return;
    }
    writer.send(bytes);
}

void Unit_session::flush_injection()
{
    if (!live.has_injection() || !transport.in_session())
        return;
    // During streaming the bytes are left for pump_stream(), which puts them in front of a batch
    // of whole lines.
    if (!unit.streaming())
        write_out(live.take_injection());
}

void Unit_session::hang_up(bool reset)
{
    if (reset)
        transport.reset_session();
    else
        transport.end_session();
}

void Unit_session::restart_counter()
{
    unit.restart_counter(time.monotonic_ns());
}

void Unit_session::silence_for(int ms)
{
    // Widened before multiplying: from 2148 ms on, the nanoseconds no longer fit in 32 bits.
    live.silence_until(time.monotonic_ns() + qint64(ms) * 1000000);
}

void Unit_session::cut_for(int ms)
{
    live.cut_until(time.monotonic_ns() + qint64(ms) * 1000000);
}

void Unit_session::count_samples(const QByteArray &batch)
{
    // Each line holds one CR whether it ends in CR or CR LF.
    sample_lines_sent += batch.count('\r');
    // The counter of the last line: the digits before the first blank after its start.
    int end = batch.size() - 1;
    while (end >= 0 && (batch[end] == '\r' || batch[end] == '\n'))
        --end;
    // For "1 a\r\n2 b\r\n" the loop stops at the b, the CR before it is at 3, the LF at 4 is
    // stepped over, and the digits from 5 to the blank at 6 give 2. With a single line no CR is
    // found and the start is 0.
    const int start = batch.lastIndexOf('\r', end) + 1;
    const int start_of_line = start < batch.size() && batch[start] == '\n' ? start + 1 : start;
    last_counter
        = batch.mid(start_of_line, batch.indexOf(' ', start_of_line) - start_of_line).toLongLong();
}

void Unit_session::send_next_chunk()
{
    if (chunks.isEmpty())
        return;
    write_out(chunks.dequeue());
    if (!chunks.isEmpty()) {
        chunk_timer.start(faults.sd_pace_ms);
        return;
    }
    if (drop_pending) {
        if (writer.idle())
            drop_when_written();
        return;
    }
    // A held request may itself begin a transfer or bring a drop; the rest then stay queued.
    while (!held.isEmpty() && chunks.isEmpty() && !drop_pending)
        handle(held.dequeue());
}

void Unit_session::drop_when_written()
{
    // Cleared before hanging up, so that anything end_session() sets off does not find the drop
    // still pending.
    drop_pending = false;
    transport.end_session();
}

void Unit_session::tick()
{
    const qint64 now = time.monotonic_ns();
    if (unit.acquiring())
        pump_stream(now);
    else
        unit.watch();
    if (unit.streaming() && transport.in_session() && faults.drop_after_stream_seconds > 0
        && !stream_drop_done) {
        streamed_ns += now - last_tick_ns;
        if (streamed_ns >= static_cast<qint64>(faults.drop_after_stream_seconds * 1e9)) {
            streamed_ns = 0;
            stream_drop_done = true;
            transport.end_session();
        }
    }
    last_tick_ns = now;
    adjust_tick_interval();
}

void Unit_session::pump_stream(qint64 now_ns)
{
    if (!unit.streaming() || !transport.in_session()) {
        unit.skip_samples(now_ns, false);
        return;
    }
    // An SD transfer or pieces still on their way: the samples stay due and
    // go out in the next batch.
    if (!chunks.isEmpty() || (faults.split_replies && !writer.idle()))
        return;
    // A silent unit keeps its samples and sends them all when it speaks again.
    if (live.silent(now_ns))
        return;
    // Dropping samples here keeps the backlog from growing without end behind a slow reader. The
    // warning comes once per session, the unit's overflow error with each batch dropped.
    if (writer.backlog() > max_backlog_bytes) {
        if (!overflow_reported)
            qWarning("korvex-sim: unit %d: the reader is more than %lld bytes behind, samples are "
                     "dropped",
                unit_index, max_backlog_bytes);
        overflow_reported = true;
        unit.skip_samples(now_ns, true);
        return;
    }
    QByteArray batch;
    unit.produce_samples(batch, now_ns);
    if (batch.isEmpty())
        return;
    // Counted before garbage or injected bytes are mixed in, so the figures cover real sample
    // lines only.
    count_samples(batch);
    QByteArray out = faults.stream_garbage ? garbage.inject(batch) : batch;
    if (live.has_injection())
        out.prepend(live.take_injection());
    write_out(out);
}

void Unit_session::adjust_tick_interval()
{
    int interval = idle_tick_ms;
    if (unit.acquiring()) {
        // One write per sample at low rates, batches of several ms at high ones.
        const double period_ms = 1000.0 / unit.settings().sample_rate_hz();
        // 100 Hz gives a tick of 10 ms and one sample each; 1000 Hz is held at 5 ms, about five
        // samples a batch; 1 Hz is held at 20 ms, so most ticks find nothing due.
        interval = static_cast<int>(std::lround(qBound(5.0, period_ms, 20.0)));
    }
    // Starting a running timer begins its interval anew, so frequent requests would keep putting
    // off the tick if this were done each time.
    if (ticker.interval() != interval)
        ticker.start(interval);
}
