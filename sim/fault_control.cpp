// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/fault_control.h"

#include "sim/live_faults.h"
#include "sim/unit_session.h"

#include <QSocketNotifier>
#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace {
// Takes orders from standard input when the event loop reports it readable, joins the pieces into
// lines and runs each through execute(), whose answer goes to standard output. No input is read
// until start() has made the notifier. An order for a unit acts either on its session or on that
// session's Live_faults, both found through the lookup given to the constructor.
constexpr int longest_order = 256;

// Reads the word at index as a whole number from minimum to maximum, both included. On failure
// value is left as it was, so a caller's default survives.
bool read_number(const QByteArrayList &words, int index, int minimum, int maximum, int &value)
{
    if (words.size() <= index)
        return false;
    bool ok = false;
    const int read = words.at(index).toInt(&ok);
    if (!ok || read < minimum || read > maximum)
        return false;
    value = read;
    return true;
}
} // namespace

Fault_control::Fault_control(int units, Session_lookup sessions, QObject *parent)
    : QObject(parent), units(units), sessions(std::move(sessions))
{ }

Fault_control::~Fault_control() = default;

void Fault_control::start()
{
    notifier = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
    connect(notifier.get(), &QSocketNotifier::activated, this, &Fault_control::read_orders);
}

void Fault_control::read_orders()
{
    char buffer[4096];
    const ssize_t length = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (length <= 0) {
        // EINTR and EAGAIN pass, so the notifier stays on for another try. A closed input stays
        // readable, and a notifier left enabled on it would fire without end.
        if (length < 0 && (errno == EINTR || errno == EAGAIN))
            return;
        notifier->setEnabled(false); // standard input closed: no more orders
        return;
    }
    // A read can end in the middle of an order: "1 clo" waits in pending until "se" and the line
    // end arrive.
    pending.append(buffer, int(length));
    for (int end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
        const QByteArray order = pending.left(end).trimmed();
        pending.remove(0, end + 1);
        if (order.isEmpty())
            continue;
        const QByteArray answer = execute(order);
        std::fwrite(answer.constData(), 1, size_t(answer.size()), stdout);
        std::fputc('\n', stdout);
        // Output to a pipe is buffered in blocks, so without the flush a waiting reader would not
        // see the answer.
        std::fflush(stdout);
    }
    // Only an unfinished line is left here; dropping it beyond 256 bytes keeps input without line
    // ends from growing the buffer.
    if (pending.size() > longest_order)
        pending.clear();
}

QByteArray Fault_control::execute(const QByteArray &order)
{
    const QByteArrayList words = order.simplified().split(' ');
    if (words.first() == "stats") {
        QByteArrayList lines;
        for (int unit = 0; unit < units; ++unit) {
            const Unit_session *session = sessions(unit);
            lines.append("stats " + QByteArray::number(unit) + " sent "
                + QByteArray::number(session->samples_sent()) + " last "
                + QByteArray::number(session->last_counter_sent()));
        }
        return lines.join('\n');
    }
    int unit = -1;
    if (!read_number(words, 0, 0, units - 1, unit) || words.size() < 2)
        return "error unknown unit or order: " + order;
    Unit_session &session = *sessions(unit);
    Live_faults &live = session.live_faults();
    const QByteArray &kind = words.at(1);
    int ms = 0;
    int count = 1;
    if (kind == "late" && read_number(words, 2, 0, 600000, ms)) {
        if (words.size() > 3 && !read_number(words, 3, 0, 1000000, count))
            return "error late wants <ms> [count]";
        live.delay_replies(ms, count);
    } else if (kind == "dup-ack") {
        if (words.size() > 2 && !read_number(words, 2, 0, 600000, ms))
            return "error dup-ack wants [ms]";
        live.duplicate_next_ack(ms);
    } else if (kind == "ack-beside") {
        if (words.size() < 3 || (words.at(2) != "before" && words.at(2) != "after"))
            return "error ack-beside wants before or after";
        live.ack_beside_next_data_reply(words.at(2) == "before");
    } else if (kind == "ack") {
        live.inject(live.acknowledgement());
        session.flush_injection();
    } else if (kind == "garbage") {
        live.inject(live.garbage_burst());
        session.flush_injection();
    } else if (kind == "overlong") {
        live.inject(Live_faults::overlong_text());
        session.flush_injection();
    } else if (kind == "silence" && read_number(words, 2, 1, 600000, ms)) {
        session.silence_for(ms);
    } else if (kind == "cut" && read_number(words, 2, 1, 600000, ms)) {
        session.cut_for(ms);
    } else if (kind == "cut-at" && read_number(words, 2, 0, 1000000, ms)) {
        live.cut_every_write_at(ms);
    } else if (kind == "high-reply") {
        live.widen_next_data_reply();
    } else if (kind == "refuse-settings") {
        if (words.size() < 3 || (words.at(2) != "on" && words.at(2) != "off"))
            return "error refuse-settings wants on or off";
        session.refuse_settings(words.at(2) == "on");
    } else if (kind == "restart-counter") {
        session.restart_counter();
    } else if (kind == "close" || kind == "reset") {
        session.hang_up(kind == "reset");
    } else {
        return "error unknown unit or order: " + order;
    }
    return "ok " + order;
}
