// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/request_framer.h"

namespace {
// Turns a byte stream that arrives in arbitrary pieces into requests, holding an unfinished line
// in pending between calls to feed(). With "a\r\nb\r" the line feed lands at the start of the
// second line and is stripped there, giving "a" and "b".
QByteArray without_line_feeds(QByteArray line)
{
    int first = 0;
    while (first < line.size() && line[first] == '\n')
        ++first;
    int last = line.size();
    while (last > first && line[last - 1] == '\n')
        --last;
    return line.mid(first, last - first);
}
} // namespace

bool is_greeting(const QByteArray &request)
{
    if (request.isEmpty())
        return false;
    for (char c : request)
        if (c != ' ')
            return false;
    return true;
}

Request_framer::Request_framer(int max_length) : max_length(max_length) { }

QVector<Request_framer::Request> Request_framer::feed(const QByteArray &bytes)
{
    QVector<Request> requests;
    int at = 0;
    while (at < bytes.size()) {
        const int end = bytes.indexOf('\r', at);
        const int stop = end < 0 ? bytes.size() : end;
        const int room = qMax(0, max_length - pending.size());
        // With a limit of 4096 and 4090 bytes pending, 10 more leave room for 6: those are kept, 4
        // are dropped and the request is marked overlong.
        if (stop - at > room)
            overlong = true;
        pending.append(bytes.constData() + at, qMin(stop - at, room));
        if (end < 0)
            break;
        requests.append({without_line_feeds(pending), overlong});
        pending.clear();
        overlong = false;
        at = end + 1;
    }
    return requests;
}

void Request_framer::reset()
{
    pending.clear();
    overlong = false;
}
