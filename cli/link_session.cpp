// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/link_session.h"

#include "link/dcct_thread.h"
#include "remote/remote_unit_link.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace {
// The queue and the flags are polled: the thread reports its queue through no signal.
constexpr int poll_interval_ms = 10;
constexpr int connect_bound_ms = 3000;
// One exchange: a late reply owed by the last one, then up to six reads.
constexpr int reply_timeouts_per_exchange = 8;
// The greeting: two blanks, two PRINT:OFF, three STATUS:?, then at most six queries at once.
constexpr int greeting_exchanges = 13;
} // namespace

QString connection_code_meaning(Connection_code code)
{
    if (code == Connection_code::closed)
        return QStringLiteral("link closed");
    const QString text = connection_error_text(code);
    return text.isEmpty() ? QStringLiteral("connection code %1").arg(code_number(code)) : text;
}

Link_session::Link_session(const Cli_options &options)
    : link(make_unit_link(options.address, options.period_ms))
{
    link->reply_timeout = options.reply_timeout_ms;
    connect(link.get(), &Dcct_thread::connection_changed, this, &Link_session::connection_changed,
        Qt::QueuedConnection);
    if (auto *remote = qobject_cast<Remote_unit_link *>(link.get())) {
        remote->set_password(options.password);
        login_bound_ms = remote->login_timeout_ms;
        connect(remote, &Remote_unit_link::command_refused, this,
            [this](const QString &detail) { refusals.append(detail); });
    }
}

Link_session::~Link_session()
{
    close();
}

void Link_session::connection_changed(Connection_code code, bool connected)
{
    if (connected) {
        was_connected = true;
        return;
    }
    // A time-out of a single exchange leaves the link as it was. The first cause that takes
    // the link down is the one worth telling.
    if (code == Connection_code::timeout || failed)
        return;
    if (code == Connection_code::closed) {
        // While connecting, the socket reports itself closed before it tells why.
        closed_seen = true;
        if (was_connected) {
            failed = true;
            failure_text = QStringLiteral("link closed by the unit");
        }
        return;
    }
    failed = true;
    failure_text
        = QStringLiteral("%1 (code %2)").arg(connection_code_meaning(code)).arg(code_number(code));
}

bool Link_session::link_down()
{
    if (!failed && closed_seen && link->isFinished()) {
        failed = true;
        failure_text = connection_code_meaning(Connection_code::closed);
    }
    return failed;
}

bool Link_session::wait_until(const std::function<bool()> &done, qint64 timeout_ms)
{
    QElapsedTimer waited;
    waited.start();
    QEventLoop loop;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (link_down() || done() || waited.elapsed() >= timeout_ms)
            loop.quit();
    });
    poll.start(poll_interval_ms);
    if (!link_down() && !done())
        loop.exec();
    return !link_down() && done();
}

qint64 Link_session::command_bound_ms(Command_id id) const
{
    const qint64 exchange = qint64(reply_timeouts_per_exchange) * link->reply_timeout;
    qint64 bound = link->period + exchange;
    const Transfer_limits &limits = link->transfer_limits;
    if (id == Command_id::list_sd_files) // the listing, then its size queries, each phase bounded
        bound += 2 * limits.listing_ms + exchange;
    if (id == Command_id::read_sd_file) // the size query, then the read
        bound += exchange + limits.ceiling_ms;
    if (id == Command_id::query_status) // err:? follows at once when the status shows an error
        bound += exchange;
    return bound;
}

bool Link_session::unit_streams() const
{
    const Dcct_data d = link->snapshot();
    return d.acquiring && d.print_on;
}

bool Link_session::open()
{
    link->start();
    // The thread ends on its own when the link cannot be made or the unit does not answer.
    const qint64 greeting_bound = qint64(greeting_exchanges) * command_bound_ms(plain_command);
    if (!wait_until([this] { return link->is_connected.load() && was_connected; },
            connect_bound_ms + login_bound_ms + greeting_bound)) {
        if (!failed) {
            failed = true;
            failure_text = QStringLiteral("no connection within the time allowed");
        }
        return false;
    }
    // The link is up before the greeting has run. Ticks, and with them the first idle one that
    // delivers an owed status report, start only after it and the queries it queued.
    link->owe_status_report();
    if (wait_until([this] { return link->all_performed() || unit_streams(); }, greeting_bound))
        return true;
    if (!failed) {
        failed = true;
        failure_text = QStringLiteral("the unit did not finish its greeting in time");
    }
    return false;
}

Link_session::Outcome Link_session::perform(const QList<Queued_command> &commands)
{
    qint64 bound = 2 * command_bound_ms(plain_command);
    for (const Queued_command &command : commands) {
        if (command.has_argument)
            link->enqueue_command(command.id, command.argument);
        else
            link->enqueue_command(command.id);
        bound += command_bound_ms(command.id);
    }
    // Owe a status report even when every command took an argument: its delivery at the next
    // idle tick tells that the queue, the greeting's queries included, is worked off.
    link->owe_status_report();
    const bool finished = wait_until(
        [this] { return link->all_performed() || (unit_streams() && link->queue_worked_off()); },
        bound);
    if (link_down())
        return Outcome::link_failed;
    if (!finished)
        return Outcome::too_slow;
    // While the unit streams the thread drops everything but 3 and 16: that is no success.
    if (!link->all_performed() && unit_streams())
        return Outcome::unit_streaming;
    return Outcome::done;
}
void Link_session::close()
{
    if (link && link->isRunning()) {
        link->quit();
        link->wait();
    }
}

Dcct_data Link_session::record() const
{
    return link->snapshot();
}
