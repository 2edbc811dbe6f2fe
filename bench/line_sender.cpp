// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/line_sender.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// Writes as much of out as the socket takes now; what is left stays in out.
bool flush_some(int fd, std::string &out)
{
    while (!out.empty()) {
        // MSG_NOSIGNAL turns a closed peer into an error return; without it SIGPIPE could end the
        // whole process.
        const ssize_t n = ::send(fd, out.data(), out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            out.erase(0, size_t(n));
            continue;
        }
        // A full socket is no failure: the rest waits in out for the next call. Any other error
        // returns false, which makes serve drop the connection.
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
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

// Builds lines such as "7 00 1.25\r" for the numbers first to last, both included. to_chars writes
// no terminator, hence the explicit length; the constant tail is 9 bytes long.
void append_lines(std::string &out, long long first, long long last)
{
    char digits[24];
    for (long long n = first; n <= last; ++n) {
        const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
        out.append(digits, size_t(end - digits));
        out.append(" 00 1.25\r", 9);
    }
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

// Serves one client at a time; another one waits in the listen queue until the current connection
// ends.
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
        std::string out;
        bool open = true;
        while (open && !stopping) {
            const bool streaming = unit.acquiring && unit.printing;
            // POLLOUT is asked for only with data waiting, since an idle socket is nearly always
            // writable and poll would return at once. While streaming, the wait is 1 ms, so lines
            // go out in small portions.
            pollfd events {fd, short(POLLIN | (out.empty() ? 0 : POLLOUT)), 0};
            ::poll(&events, 1, streaming ? 1 : 20);
            char bytes[4096];
            for (ssize_t n; (n = ::recv(fd, bytes, sizeof bytes, MSG_DONTWAIT)) != 0;) {
                if (n < 0) {
                    // EAGAIN only means that everything received so far has been read; another
                    // error ends the connection.
                    open = errno == EAGAIN || errno == EWOULDBLOCK;
                    break;
                }
                requests.append(bytes, size_t(n));
            }
            // A request without its carriage return stays in the buffer until the rest arrives.
            // Line feeds in front are dropped, so clients ending lines with "\r\n" work too.
            for (size_t end; (end = requests.find('\r')) != std::string::npos;) {
                std::string request = requests.substr(0, end);
                requests.erase(0, end + 1);
                while (!request.empty() && request.front() == '\n')
                    request.erase(0, 1);
                // Comparing the state before and after the reply catches the end of a stream
                // whether acq:OFF or print:OFF caused it, and records its last counter and
                // duration.
                const bool was_streaming = unit.acquiring && unit.printing;
                const std::string reply = answer(request, unit);
                if (was_streaming && !(unit.acquiring && unit.printing)) {
                    sent = unit.counter;
                    streamed_seconds
                        = std::chrono::duration<double>(Clock::now() - unit.started).count();
                }
                out += reply;
            }
            // Lines due by now, while the socket keeps up; a backlog waits for it.
            if (unit.acquiring && unit.printing && out.size() < 256 * 1024) {
                const double elapsed
                    = std::chrono::duration<double>(Clock::now() - unit.started).count();
                const long long due = static_cast<long long>(elapsed * unit.rate);
                // Limits one pass to 65,536 lines, so that requests are still read while it
                // catches up.
                const long long last = std::min(due, unit.counter + 65536);
                if (last > unit.counter) {
                    append_lines(out, unit.counter + 1, last);
                    unit.counter = last;
                }
            }
            open = open && flush_some(fd, out);
        }
        ::close(fd);
    }
}
