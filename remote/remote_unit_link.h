// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/dcct_thread.h"

#include <QString>

#include <atomic>
#include <memory>

// A unit that a node serves through a broker, as a Dcct_thread to its owner: the same signals,
// snapshots, queue and sinks as a direct link. Its run() logs in at the broker (with a client
// id of its own, so that any number of viewers follow one unit), fills the record from the
// unit's retained status, publishes the node's sample batches to its sinks and sends the
// queued commands the node covers as the node's commands. The address must be a broker one.
class Remote_unit_link : public Dcct_thread
{
    Q_OBJECT

public:
    Remote_unit_link(const Link_address &address, int period, QObject *parent = nullptr);
    ~Remote_unit_link() override;

    // The broker login's password, before start(); held in memory only.
    void set_password(const QString &password);

    // Whether the broker lets this login command the unit; false until known. Known before the
    // link counts as up.
    bool may_command() const { return commanding.load(); }
    bool command_rights_are_known() const { return rights_known.load(); }

    // Written by the owner only while the worker thread is not running: how long the broker
    // may take to accept the login, and the node's online word and the unit's status to come,
    // before the link counts as failed.
    int login_timeout_ms = 10000;

signals:
    // The node refused a command or failed to carry it out (detail says why), or it is one the
    // node does not cover and never left this side.
    void command_refused(const QString &detail);
    // Whether this login may command the unit, found out once per run before the link is up.
    void command_rights_known(bool may_command);

protected:
    void run() override;

private:
    // What one run holds: the broker's client and what has been heard; made and used in the
    // worker thread only.
    struct Session;
    std::unique_ptr<Session> session;
    bool open_session();
    void broker_state(bool up, const QString &why);
    void message_arrived(
        const QString &topic, const QByteArray &payload, const QByteArray &correlation);
    void publish_answered(int mid, int reason_code);
    void status_arrived(const QByteArray &payload);
    void samples_arrived(const QByteArray &payload);
    void reply_arrived(const QByteArray &correlation, const QByteArray &payload);
    void come_up_when_ready();
    void tick();
    void perform(Command_id id, const QString &argument);
    void send_node_command(Command_id id, const QString &argument, const QByteArray &payload);
    void command_answered(bool done, const QString &detail);
    void refuse_here(Command_id id, const QString &argument, const QString &why);
    // The link is over for this run: code says why (closed when the owner ended it).
    void end_run(Connection_code code);

    QString password;
    std::atomic<bool> commanding {false};
    std::atomic<bool> rights_known {false};
};

// A link to the unit at address: a Remote_unit_link for a broker address, else a Dcct_thread.
Dcct_thread *make_unit_link(const Link_address &address, int period, QObject *parent = nullptr);
