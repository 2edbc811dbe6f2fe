// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QtGlobal>

// Faults ordered while the simulator runs (through its control channel), for
// one unit: one-shot misbehaviour such as a late reply, a burst of junk in the
// stream or a counter that starts again. The session asks it at each step.
class Live_faults
{
public:
    explicit Live_faults(const QByteArray &line_end);

    // The next `count` replies go out `delay_ms` late; count 0: every reply.
    void delay_replies(int delay_ms, int count);
    // Delay for the reply about to be sent, or 0.
    int take_reply_delay();

    // The next acknowledgement is sent a second time, `delay_ms` after the first.
    void duplicate_next_ack(int delay_ms);
    // True (with the delay) when this reply is an acknowledgement to be sent twice.
    bool take_duplicate(const QByteArray &reply, int &delay_ms);

    // The next data reply carries every byte from 0x80 to 0xFF before its line end.
    void widen_next_data_reply() { widen_data_reply = true; }
    // The reply as it goes out.
    QByteArray widened(const QByteArray &reply);

    // The next data reply goes out in one write with an ACK line before (or after) it, as a
    // repeated acknowledgement that meets the next answer on the way.
    void ack_beside_next_data_reply(bool before) { stray_ack = before ? 1 : 2; }
    QByteArray with_stray_ack(const QByteArray &reply);

    // Every write cut after `at` bytes from now on; 0: no more.
    void cut_every_write_at(int at) { cut_position = at; }
    int cut_at() const { return cut_position; }

    // Bytes for the stream (or the line, when the unit does not stream): put
    // between two whole sample lines, never inside one.
    void inject(const QByteArray &bytes);
    bool has_injection() const { return !pending.isEmpty(); }
    QByteArray take_injection();

    // No output and no answers until the given monotonic time.
    void silence_until(qint64 until_ns) { silent_until_ns = until_ns; }
    bool silent(qint64 now_ns) const { return now_ns < silent_until_ns; }

    // Every write cut in two after a byte chosen anew for each, until the given time.
    void cut_until(qint64 until_ns) { cut_until_ns = until_ns; }
    bool cutting(qint64 now_ns) const { return now_ns < cut_until_ns; }

    // Junk the unit can be told to send: NUL bytes, every byte from 0x80 to
    // 0xFF, text that is no sample line, each ended like a line.
    QByteArray garbage_burst() const;
    QByteArray high_bytes_line() const;
    // A megabyte of text without any line end.
    static QByteArray overlong_text();
    QByteArray acknowledgement() const { return "ACK" + line_end; }

    // A new client: what was ordered for the last one is forgotten.
    void reset();

private:
    QByteArray line_end;
    int reply_delay_ms = 0;
    int delayed_replies_left = 0; // -1: every reply
    int duplicate_delay_ms = -1; // -1: none ordered
    QByteArray pending;
    qint64 silent_until_ns = 0;
    qint64 cut_until_ns = 0;
    bool widen_data_reply = false;
    int stray_ack = 0; // 1: before the next data reply, 2: after it
    int cut_position = 0;
};
