// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/cli_options.h"
#include "link/connection_code.h"
#include "link/dcct_data.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class Dcct_thread;

// One Dcct_thread driven from a command-line program: connect, queue commands, wait for them
// to be worked off, and notice when the link fails or goes away. Every wait is bounded.
class Link_session : public QObject
{
    Q_OBJECT

public:
    enum class Outcome {
        done,
        link_failed, // failure() says why
        unit_streaming, // the unit acquires with printing on: only 3 and 16 were performed
        too_slow // the work did not end within its bound
    };

    explicit Link_session(const Cli_options &options);
    ~Link_session() override;

    // Starts the thread and waits until the link is up, the unit greeted and the queries of the
    // greeting worked off (or the unit streams); false with failure() set otherwise.
    bool open();
    // The unit was found acquiring with printing on and did not stop printing when asked.
    bool unit_streams() const;
    // Queues the commands and waits until everything is performed and reported.
    Outcome perform(const QList<Queued_command> &commands);
    // Runs the event loop until done() holds, the link fails or timeout_ms has passed; true
    // when done() holds.
    bool wait_until(const std::function<bool()> &done, qint64 timeout_ms);
    void close();

    Dcct_thread *thread() const { return link.get(); }
    Dcct_data record() const;
    // What the node refused or failed of the commands sent through a broker, in order.
    QStringList refused() const { return refusals; }
    // Why the link failed: the meaning of the connection code.
    QString failure() const { return failure_text; }
    // The longest one queued command may take, time-outs and SD transfers included.
    qint64 command_bound_ms(Command_id id) const;
    // Any command of one exchange and nothing more, for the bounds of work made of such.
    static constexpr Command_id plain_command = Command_id::query_mode;

private:
    void connection_changed(Connection_code code, bool connected);
    bool link_down();

    std::unique_ptr<Dcct_thread> link;
    bool was_connected = false;
    bool closed_seen = false;
    bool failed = false;
    QString failure_text;
    // A link through a broker may take this long to log in and hear from the node.
    qint64 login_bound_ms = 0;
    QStringList refusals;
};

// What a connection code means, in the words the viewer uses.
QString connection_code_meaning(Connection_code code);
