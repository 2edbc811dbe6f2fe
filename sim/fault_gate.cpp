// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/fault_gate.h"

#include "sim/request_framer.h"

// Judges each request in a fixed order: silence, then greetings, then NAK or the single overlong
// line, so a greeting is still answered when nak_all is set. The options are held by reference and
// must outlive the gate.
Fault_gate::Fault_gate(const Fault_options &faults) : faults(faults) { }

Fault_gate::Decision Fault_gate::decide(const QByteArray &request)
{
    Decision decision;
    ++requests;
    decision.drop_after_reply
        = faults.drop_after_requests > 0 && requests >= faults.drop_after_requests;
    if (faults.silent || gone_silent) {
        decision.verdict = Verdict::ignore;
        return decision;
    }
    if (faults.garbage_only) {
        decision.verdict = Verdict::garbage;
        return decision;
    }
    if (is_greeting(request)) {
        if (faults.greet_then_silent && ++greetings_answered >= 2)
            gone_silent = true;
        return decision;
    }
    if (faults.nak_all || (settings_refused && !request.trimmed().endsWith('?'))) {
        decision.verdict = Verdict::nak;
    } else if (faults.overlong_line && !overlong_sent) {
        overlong_sent = true;
        decision.verdict = Verdict::overlong_line;
    }
    return decision;
}

void Fault_gate::reset()
{
    requests = 0;
    greetings_answered = 0;
    gone_silent = false;
    overlong_sent = false;
}
