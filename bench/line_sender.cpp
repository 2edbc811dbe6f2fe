// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/line_sender.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// Bytes waiting to be sent: written from sent_up_to on, compacted only now and then, so a
// partial send costs no copy of the rest.
struct Outbox
{
    std::string bytes;
    size_t sent_up_to = 0;
    size_t waiting() const { return bytes.size() - sent_up_to; }
    bool empty() const { return waiting() == 0; }
};

// Writes as much of out as the socket takes now; full is set when the socket took less than
// was waiting (the receiver's side holds the sender back).
bool flush_some(int fd, Outbox &out, bool &full)
{
    full = false;
    while (!out.empty()) {
        const ssize_t n = ::send(
            fd, out.bytes.data() + out.sent_up_to, out.waiting(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            out.sent_up_to += size_t(n);
            continue;
        }
        full = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        if (!full)
            return false;
        break;
    }
    if (out.sent_up_to > (1u << 20) || out.empty()) {
        out.bytes.erase(0, out.sent_up_to);
        out.sent_up_to = 0;
    }
    return true;
}

// State of one connection, made anew for each client. Lines flow only while both printing and
// acquiring are set.
struct Unit_state
{
    double rate = 1000.0;
    bool printing = false;
    bool acquiring = false;
    long long counter = 0;
    Clock::time_point started;
};

// Takes a request without its carriage return, updates the unit and returns the reply. Requests it
// does not know get a plain ACK.
std::string answer(const std::string &request, Unit_state &unit)
{
    if (request == " ")
        return "KORVEX\r";
    if (request == "STATUS:?" || request == "status:?")
        return unit.acquiring && unit.printing ? "2100001\r" : "2000000\r";
    // The query has to be kept out of this branch, because std::stod would throw on "?".
    if (request.rfind("freq:", 0) == 0 && request != "freq:?") {
        unit.rate = std::stod(request.substr(5));
        return "ACK\r";
    }
    if (request == "freq:?")
        return std::to_string(static_cast<long long>(unit.rate)) + "\r";
    if (request == "acqt:?")
        return "00\r";
    if (request == "print:ON" || request == "PRINT:ON") {
        unit.printing = true;
        return "ACK\r";
    }
    if (request == "print:OFF" || request == "PRINT:OFF") {
        unit.printing = false;
        return "ACK\r";
    }
    if (request == "acq:ON") {
        unit.acquiring = true;
        // Numbering starts again at 1 and the due count runs from this moment, not from print:ON.
        // Samples that fell due while printing was off are sent once it is on.
        unit.counter = 0;
        unit.started = Clock::now();
        return "ACK\r";
    }
    if (request == "acq:OFF") {
        unit.acquiring = false;
        return "ACK\r";
    }
    if (request == "ver:?")
        return "ver:2.1.0\r";
    if (request == "err:?")
        return "0\r";
    return "ACK\r";
}

void append_lines(std::string &out, long long first, long long last)
{
    // At most 20 digits and 9 more bytes a line, written in place.
    const size_t start = out.size();
    out.resize(start + size_t(last - first + 1) * 29);
    static constexpr char rest[] = " 00 1.25\r";
    char *pos = &out[start];
    for (long long n = first; n <= last; ++n) {
        pos = std::to_chars(pos, pos + 20, n).ptr;
        pos = std::copy(rest, rest + sizeof rest - 1, pos);
    }
    out.resize(size_t(pos - out.data()));
}

} // namespace

Line_sender::~Line_sender()
{
    // The worker checks this flag between polls of at most 50 ms, so the join is short. The
    // listener is closed only after the join, as the worker still polls it.
    stopping = true;
    if (worker.joinable())
        worker.join();
    if (listener >= 0)
        ::close(listener);
}

// Binds to port 0, so the system picks a free port, which getsockname then reads back. The thread
// starts last, when listener and port are set; after a failure no thread runs and the destructor
// closes the socket.
bool Line_sender::start(const QString &address)
{
    listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in where {};
    where.sin_family = AF_INET;
    where.sin_port = 0;
    if (listener < 0 || ::inet_pton(AF_INET, address.toLatin1().constData(), &where.sin_addr) != 1)
        return false;
    const int yes = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (::bind(listener, reinterpret_cast<sockaddr *>(&where), sizeof where) != 0
        || ::listen(listener, 4) != 0)
        return false;
    socklen_t length = sizeof where;
    ::getsockname(listener, reinterpret_cast<sockaddr *>(&where), &length);
    listening_port = ntohs(where.sin_port);
    worker = std::thread([this] { serve(); });
    return true;
}

void Line_sender::serve()
{
    while (!stopping) {
        pollfd waiting {listener, POLLIN, 0};
        if (::poll(&waiting, 1, 50) <= 0)
            continue;
        const int fd = ::accept(listener, nullptr, nullptr);
        if (fd < 0)
            continue;
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        Unit_state unit;
        std::string requests;
        Outbox out;
        bool open = true;
        bool full = false;
        Clock::time_point held_since;
        while (open && !stopping) {
            const bool streaming = unit.acquiring && unit.printing;
            pollfd events {fd, short(POLLIN | (out.empty() ? 0 : POLLOUT)), 0};
            ::poll(&events, 1, streaming ? 1 : 20);
            char bytes[4096];
            for (ssize_t n; (n = ::recv(fd, bytes, sizeof bytes, MSG_DONTWAIT)) != 0;) {
                if (n < 0) {
                    open = errno == EAGAIN || errno == EWOULDBLOCK;
                    break;
                }
                requests.append(bytes, size_t(n));
            }
            for (size_t end; (end = requests.find('\r')) != std::string::npos;) {
                std::string request = requests.substr(0, end);
                requests.erase(0, end + 1);
                while (!request.empty() && request.front() == '\n')
                    request.erase(0, 1);
                const bool was_streaming = unit.acquiring && unit.printing;
                const std::string reply = answer(request, unit);
                if (was_streaming && !(unit.acquiring && unit.printing)) {
                    sent = unit.counter;
                    streamed_seconds
                        = std::chrono::duration<double>(Clock::now() - unit.started).count();
                    held_seconds = held_total;
                }
                if (!was_streaming && unit.acquiring && unit.printing)
                    held_total = 0.0;
                out.bytes += reply;
            }
            // Lines due by now, paced by the clock alone; what the socket does not take waits
            // in the outbox, and the time it waits is the receiver's.
            if (unit.acquiring && unit.printing && out.waiting() < 4 * 1024 * 1024) {
                const double elapsed
                    = std::chrono::duration<double>(Clock::now() - unit.started).count();
                const long long due = static_cast<long long>(elapsed * unit.rate);
                const long long last = std::min(due, unit.counter + 262144);
                if (last > unit.counter) {
                    append_lines(out.bytes, unit.counter + 1, last);
                    unit.counter = last;
                }
            }
            const bool was_full = full;
            open = open && flush_some(fd, out, full);
            if (full && !was_full)
                held_since = Clock::now();
            if (was_full && (!full || !(unit.acquiring && unit.printing)))
                held_total += std::chrono::duration<double>(Clock::now() - held_since).count();
        }
        ::close(fd);
    }
}
