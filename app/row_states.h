// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The three things a row of the device table keeps track of, each as a state with named
// transitions: its link (run by the table), its acquisition (run by the acquisition control) and
// the seeking of a lost unit (run by the reconnection). They know nothing of widgets or threads:
// what they are told comes in as arguments, so each is driven and read back on its own.

// A state that only its owner changes; everyone else reads it.
template<typename State, typename Owner>
class Owned_state
{
public:
    const State &operator*() const { return state; }
    const State *operator->() const { return &state; }

private:
    friend Owner;
    State &edit() { return state; }
    State state;
};

// The row's link: the run of its thread the row has in hand, and whether it takes what that run
// reports. Any kind of link (a serial port, TCP, a unit reached through a broker) goes through
// the same phases; what reports them is the thread's business.
class Link_state
{
public:
    enum class Phase {
        // The row has never started its thread.
        not_started,
        // A run has started and its link is not up: the face says Connecting....
        connecting,
        // The link is open, the unit has not answered the greeting yet.
        open,
        // The unit answered the greeting: the row is connected.
        answered,
        // The run in hand failed or lost its link; it has nothing more to say that the row
        // waits for.
        down,
        // The row let its run go (Disconnect, a new address): whatever that run still reports
        // is stale.
        let_go,
        // Connect was pressed while the run let go was still ending; the next run starts after
        // it.
        next_run_waits,
    };

    Phase phase() const { return phase_; }
    bool takes_reports() const
    {
        return phase_ != Phase::let_go && phase_ != Phase::next_run_waits;
    }
    // The run in hand reported its link up; a report of it going away then is a loss.
    bool link_up() const { return phase_ == Phase::open || phase_ == Phase::answered; }
    bool ran() const { return phase_ != Phase::not_started; }
    bool next_run_waits() const { return phase_ == Phase::next_run_waits; }

    // A run of the thread starts.
    void run_started() { phase_ = Phase::connecting; }
    // The run in hand reports its link. A time-out while a run still tries leaves it trying;
    // run_alive: the thread still runs.
    void reported(bool connected_code, bool is_conn, bool timed_out, bool run_alive);
    // The unit answered its greeting over the link that is up.
    void greeting_answered();
    void let_go() { phase_ = Phase::let_go; }
    // Connect pressed while the run let go is ending.
    void wait_for_run_end() { phase_ = Phase::next_run_waits; }

private:
    Phase phase_ = Phase::not_started;
};

// The row's acquisition as the window runs it: the request the unit has not answered yet, and
// whether the batches that come are drawn.
class Acquisition_state
{
public:
    enum class Request { none, start_asked, stop_asked };

    Request request() const { return request_; }
    bool start_asked() const { return request_ == Request::start_asked; }
    bool stop_asked() const { return request_ == Request::stop_asked; }
    bool awaits_answer() const { return request_ != Request::none; }
    // Batches are drawn: from a start until the stop is done or the link is gone. Batches still
    // queued from before are ignored.
    bool drawing() const { return drawing_; }

    void ask_start() { request_ = Request::start_asked; }
    // A stop asked while a start is on its way replaces it: the unit answers them in order.
    void ask_stop() { request_ = Request::stop_asked; }
    void start_answered();
    void stop_answered();
    void draw() { drawing_ = true; }
    void stop_drawing() { drawing_ = false; }
    // The link went: no answer comes any more.
    void link_gone() { request_ = Request::none; }

private:
    Request request_ = Request::none;
    bool drawing_ = false;
};

// The seeking of a unit whose link went away without the operator, and what is done with the
// acquisition the row finds next.
class Reconnection_state
{
public:
    enum class Phase {
        idle,
        // The row tries to reach the unit again.
        seeking,
        // As seeking, and the unit acquired at the loss: its acquisition goes on once it answers.
        seeking_to_resume,
    };
    // What the row does with the acquisition it finds or starts next.
    enum class Plan {
        // An acquisition found is taken over, a start draws a trace of its own.
        as_found,
        // A start made to resume: its trace goes on instead of starting anew.
        go_on,
        // The operator stopped the unit while its link was down: found acquiring, it is stopped.
        stop_it,
        // Another unit answered where the lost one was: its acquisition gets a trace of its own.
        fresh,
    };

    Phase phase() const { return phase_; }
    bool seeking() const { return phase_ != Phase::idle; }
    bool resumes() const { return phase_ == Phase::seeking_to_resume; }
    Plan plan() const { return plan_; }
    // The name of the unit that was lost: only that unit is resumed when the address answers.
    const QString &lost_identity() const { return lost_identity_; }
    // Whether the unit answering with that name is another than the one lost.
    bool answered_by_another(const QString &name) const;

    // The link went away. acquisition_owed: the unit was drawn and not being stopped; a start
    // made to resume and not yet confirmed is owed still.
    void lost(const QString &unit_name, bool acquisition_owed);
    // The unit answered again; returns whether its acquisition is to be resumed. acquiring: it
    // is found acquiring, so a stop asked meanwhile still has something to do.
    bool answered(bool acquiring);
    // The operator stopped the acquisition while the link is down.
    void cancel_resume();
    // Another unit answered at the address: nothing of the lost one is done to it.
    void another_unit_answers();
    // The row no longer seeks the unit.
    void stop();
    // The acquisition is started again to resume it.
    void resume_on_start() { plan_ = Plan::go_on; }
    // The resumed start failed: a later start draws a trace of its own.
    void drop_go_on();
    // A start was confirmed: whether its trace goes on.
    bool take_go_on();
    // An acquisition was found: what to do with it; the plan is spent.
    Plan take_plan();

private:
    Phase phase_ = Phase::idle;
    Plan plan_ = Plan::as_found;
    QString lost_identity_;
};

// What the unit's last status said, as the row's status button shows it.
enum class Unit_status { none, error, alarm, data_log, scope };
