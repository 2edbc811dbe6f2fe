// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/row_states.h"

void Link_state::reported(bool connected_code, bool is_conn, bool timed_out, bool run_alive)
{
    if (is_conn) {
        if (connected_code && !link_up())
            phase_ = Phase::open;
        return;
    }
    // Closed is the run's last word, and a failure ends its trying: whatever it was doing, it is
    // not connecting any more. Only a run that has not reached its unit yet keeps trying after
    // a time-out.
    if (timed_out && phase_ == Phase::connecting && run_alive)
        return;
    phase_ = Phase::down;
}

void Link_state::greeting_answered()
{
    phase_ = Phase::answered;
}

void Acquisition_state::start_answered()
{
    if (request_ == Request::start_asked)
        request_ = Request::none;
}

void Acquisition_state::stop_answered()
{
    if (request_ == Request::stop_asked)
        request_ = Request::none;
}

bool Reconnection_state::answered_by_another(const QString &name) const
{
    return !lost_identity_.isEmpty() && name != lost_identity_;
}

void Reconnection_state::lost(const QString &unit_name, bool acquisition_owed)
{
    phase_ = acquisition_owed || plan_ == Plan::go_on ? Phase::seeking_to_resume : Phase::seeking;
    plan_ = Plan::as_found;
    lost_identity_ = unit_name;
}

bool Reconnection_state::answered(bool acquiring)
{
    const bool resume = phase_ == Phase::seeking_to_resume;
    // Back idle, the stop the operator made meanwhile has nothing more to do.
    if (!acquiring && plan_ == Plan::stop_it)
        plan_ = Plan::as_found;
    phase_ = Phase::idle;
    return resume;
}

void Reconnection_state::cancel_resume()
{
    if (phase_ == Phase::seeking_to_resume)
        phase_ = Phase::seeking;
    plan_ = Plan::stop_it;
}

void Reconnection_state::another_unit_answers()
{
    if (phase_ == Phase::seeking_to_resume)
        phase_ = Phase::seeking;
    plan_ = Plan::fresh;
    lost_identity_.clear();
}

void Reconnection_state::stop()
{
    phase_ = Phase::idle;
    // The unit found to be another keeps a trace of its own.
    if (plan_ != Plan::fresh)
        plan_ = Plan::as_found;
}

void Reconnection_state::drop_go_on()
{
    if (plan_ == Plan::go_on)
        plan_ = Plan::as_found;
}

bool Reconnection_state::take_go_on()
{
    if (plan_ != Plan::go_on)
        return false;
    plan_ = Plan::as_found;
    return true;
}

Reconnection_state::Plan Reconnection_state::take_plan()
{
    const Plan plan = plan_;
    plan_ = Plan::as_found;
    return plan;
}
