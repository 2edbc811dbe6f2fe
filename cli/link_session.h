#pragma once

#include "cli_options.h"
#include "dcct_data.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class Dcct_thread;

// One Dcct_thread driven from a command-line program: connect, queue commands, wait for them
// to be worked off, and notice when the link fails or goes away.
class Link_session : public QObject
{
    Q_OBJECT

public:
    explicit Link_session(const Cli_options &options);
    ~Link_session() override;

    // Starts the thread and waits until the link is up and the unit greeted; false with
    // failure() set otherwise.
    bool open();
    // Queues the commands and waits until the queue is worked off and its status report is
    // through (or the unit streams, which ends all queue work).
    bool perform(const QList<Queued_command> &commands);
    // Runs the event loop until done() holds, the link fails or timeout_ms (when not negative)
    // has passed; true when done() holds.
    bool wait_until(const std::function<bool()> &done, int timeout_ms = -1);
    void close();

    Dcct_thread *thread() const { return link.get(); }
    Dcct_data record() const;
    // Why the link failed: the meaning of the connection code.
    QString failure() const { return failure_text; }

private:
    void connection_changed(int code, bool connected);
    bool link_down();

    std::unique_ptr<Dcct_thread> link;
    bool was_connected = false;
    bool closed_seen = false;
    bool failed = false;
    QString failure_text;
};

// What a connection code means, in the words the viewer uses.
QString connection_code_meaning(int code);
