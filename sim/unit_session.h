// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sim/fault_gate.h"
#include "sim/garbage_injector.h"
#include "sim/live_faults.h"
#include "sim/request_framer.h"
#include "sim/wire_writer.h"

#include <QObject>
#include <QQueue>
#include <QTimer>

class Time_source;
class Transport;
class Unit_interpreter;
class Wire_log;
struct Reply;

// Runs one unit on its transport: frames the requests, logs them, lets the
// fault options have their say, sends the replies, paces SD transfers and
// pumps the sample stream from elapsed time.
class Unit_session : public QObject
{
    Q_OBJECT

public:
    Unit_session(int unit_index, Unit_interpreter &unit, Transport &transport,
        const Fault_options &faults, Wire_log *log, const Time_source &time,
        QObject *parent = nullptr);

    // Output allowed to wait for a slow reader before the unit's sample
    // buffer counts as overflowing.
    static constexpr qint64 max_backlog_bytes = 8 * 1024 * 1024;

    // Faults ordered while running (the control channel).
    Live_faults &live_faults() { return live; }
    // Sends what was ordered for the line now, unless the unit streams: then
    // it goes between the next two sample lines.
    void flush_injection();
    // Hangs up on the client: TCP close or reset, a pseudo-terminal closed and renewed.
    void hang_up(bool reset);
    void restart_counter();
    void silence_for(int ms);
    void cut_for(int ms);
    void refuse_settings(bool refuse) { gate.refuse_settings(refuse); }
    // Sample lines handed to the transport since the start.
    qint64 samples_sent() const { return sample_lines_sent; }
    qint64 last_counter_sent() const { return last_counter; }

private:
    void reset_session();
    void receive(const QByteArray &bytes);
    void handle(const Request_framer::Request &request);
    void answer(const Reply &reply);
    void send_reply(const Reply &reply);
    void send_late_reply(const Reply &reply, unsigned session);
    void write_out(const QByteArray &bytes);
    void count_samples(const QByteArray &batch);
    void send_next_chunk();
    void drop_when_written();
    void tick();
    void pump_stream(qint64 now_ns);
    void adjust_tick_interval();

    int unit_index;
    Unit_interpreter &unit;
    Transport &transport;
    const Fault_options &faults;
    Wire_log *log;
    const Time_source &time;
    QByteArray line_end;

    Request_framer framer;
    Fault_gate gate;
    Wire_writer writer;
    Garbage_injector garbage;
    QTimer ticker;
    QTimer chunk_timer;

    QQueue<QByteArray> chunks; // SD transfer writes still to send
    QQueue<Request_framer::Request> held; // requests that came in during a transfer
    bool drop_pending = false;
    bool overflow_reported = false;
    qint64 last_tick_ns = 0;
    qint64 streamed_ns = 0;
    // The stream drop is a one-time fault: the client that comes back is kept.
    bool stream_drop_done = false;

    Live_faults live;
    unsigned session_number = 0;
    int late_replies_pending = 0;
    bool answering_greeting = false;
    QQueue<Reply> behind_late; // replies that wait for a late one before them
    quint32 cut_seed = 12345;
    qint64 sample_lines_sent = 0;
    qint64 last_counter = 0;
};
