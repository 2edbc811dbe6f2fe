// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// Misbehaviour the simulator can be told to show, for testing the program
// against a unit that does not play by the rules.
struct Fault_options
{
    bool silent = false;
    bool greet_then_silent = false;
    bool nak_all = false;
    bool garbage_only = false;
    bool split_replies = false;
    bool crlf = false;
    bool stream_garbage = false;
    bool overlong_line = false;
    int drop_after_requests = 0; // 0: never
    double drop_after_stream_seconds = 0; // 0: never; once per run
    int sd_pace_ms = 1;
    bool sd_ack_file = false;
    int cut_at = 0; // every write cut after this many bytes; 0: never
    int cut_delay_ms = 20;
};

// Decides, request by request within one connection, whether the unit
// answers as it should or misbehaves as the fault options say.
class Fault_gate
{
public:
    enum class Verdict { answer, ignore, nak, overlong_line, garbage };
    struct Decision
    {
        Verdict verdict = Verdict::answer;
        bool drop_after_reply = false;
    };

    explicit Fault_gate(const Fault_options &faults);

    Decision decide(const QByteArray &request);
    // A new connection: every count starts again.
    void reset();
    // From now on every request that sets or does something (not a query ending in "?") is
    // answered NAK; it lasts across connections.
    void refuse_settings(bool refuse) { settings_refused = refuse; }

private:
    const Fault_options &faults;
    int requests = 0;
    int greetings_answered = 0;
    bool gone_silent = false;
    bool overlong_sent = false;
    bool settings_refused = false;
};
