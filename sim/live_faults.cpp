// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/live_faults.h"

namespace {
// Keeps the faults ordered for one unit until the moment they apply, and builds the junk it can
// send. Ordering methods only set fields; the take_ methods and widened() hand a fault over and
// use it up in the same call, so each must be called once per reply or injection.
constexpr int overlong_length = 1024 * 1024;
} // namespace

Live_faults::Live_faults(const QByteArray &line_end) : line_end(line_end) { }

void Live_faults::delay_replies(int delay_ms, int count)
{
    reply_delay_ms = delay_ms;
    // A count of 0 or less becomes -1, which take_reply_delay() never counts down. With a delay of
    // 200 and a count of 2, the next three calls return 200, 200 and 0.
    delayed_replies_left = count > 0 ? count : -1;
}

int Live_faults::take_reply_delay()
{
    if (delayed_replies_left == 0)
        return 0;
    if (delayed_replies_left > 0)
        --delayed_replies_left;
    return reply_delay_ms;
}

void Live_faults::duplicate_next_ack(int delay_ms)
{
    duplicate_delay_ms = qMax(0, delay_ms);
}

bool Live_faults::take_duplicate(const QByteArray &reply, int &delay_ms)
{
    // Another kind of reply leaves the order waiting for the next ACK, and delay_ms untouched. The
    // test is for below 0 because a delay of 0 is a valid order.
    if (duplicate_delay_ms < 0 || !reply.startsWith("ACK"))
        return false;
    delay_ms = duplicate_delay_ms;
    duplicate_delay_ms = -1;
    return true;
}

QByteArray Live_faults::widened(const QByteArray &reply)
{
    if (!widen_data_reply || reply.startsWith("ACK") || reply.startsWith("NAK")
        || !reply.endsWith(line_end))
        return reply;
    widen_data_reply = false;
    QByteArray wide = reply.left(reply.size() - line_end.size());
    // The counter is an int because an 8-bit one would wrap after 0xFF and never end the loop. The
    // reply grows by 128 bytes.
    for (int byte = 0x80; byte <= 0xFF; ++byte)
        wide.append(char(byte));
    return wide + line_end;
}

void Live_faults::inject(const QByteArray &bytes)
{
    pending.append(bytes);
}

QByteArray Live_faults::take_injection()
{
    QByteArray bytes;
    bytes.swap(pending);
    return bytes;
}

QByteArray Live_faults::high_bytes_line() const
{
    QByteArray line;
    for (int byte = 0x80; byte <= 0xFF; ++byte)
        line.append(char(byte));
    return line + line_end;
}

QByteArray Live_faults::garbage_burst() const
{
    QByteArray burst;
    burst.append(QByteArray(5, '\0'));
    burst.append(line_end);
    burst.append(high_bytes_line());
    burst.append(QByteArray("\0\xff\x80 12 00 1.5", 14) + line_end);
    burst.append("not a sample line" + line_end);
    burst.append(line_end);
    burst.append("  " + line_end);
    return burst;
}

QByteArray Live_faults::overlong_text()
{
    QByteArray text;
    text.reserve(overlong_length);
    // The piece has 32 characters, so 32768 of them fill the 1048576 bytes exactly; the cut below
    // matters once either length changes.
    while (text.size() < overlong_length)
        text.append("OVERLONG-STREAM-TEXT-0123456789-");
    text.truncate(overlong_length);
    return text;
}

void Live_faults::reset()
{
    reply_delay_ms = 0;
    delayed_replies_left = 0;
    duplicate_delay_ms = -1;
    pending.clear();
    silent_until_ns = 0;
    cut_until_ns = 0;
    widen_data_reply = false;
}
