// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sim/acquisition.h"
#include "sim/command_table.h"
#include "sim/reply.h"
#include "sim/sd_card.h"
#include "sim/sd_recorder.h"
#include "sim/sd_transfer.h"
#include "sim/unit_clock.h"
#include "sim/unit_faults.h"
#include "sim/unit_settings.h"
#include "sim/unit_state.h"
#include "sim/waveform.h"

#include <QObject>

class Time_source;
class Trigger_line;

struct Unit_config
{
    int index = 0;
    QByteArray firmware = "2.1.0";
    QByteArray password = "korvex";
    QByteArray line_end = "\r";
    QByteArray ip_in_use = "127.0.0.1";
    bool sd_ack_file = false;
    bool trigger_out = false;
    Unit_faults faults;
};

// One simulated unit without any transport: takes request lines, gives the
// bytes of the reply, and produces the sample lines that are due. It holds
// the unit's settings, its run-time state, its clock and its SD card.
class Unit_interpreter : public QObject
{
    Q_OBJECT

public:
    Unit_interpreter(const Unit_config &config, const Time_source &time, Trigger_line *trigger,
        QObject *parent = nullptr);

    // request: one received line without its terminator.
    Reply handle(const QByteArray &request);

    bool acquiring() const { return acquisition.active(); }
    // Acquiring, triggered and printing: sample lines are due on the wire.
    bool streaming() const { return acquisition.running() && state.printing; }

    // Appends every sample line due by now.
    void produce_samples(QByteArray &out, qint64 now_ns);
    // Samples due by now are taken but not sent: printing is off, nobody is
    // connected, or (overflow) the reader falls so far behind that the
    // unit's buffer overflows.
    void skip_samples(qint64 now_ns, bool overflow);
    // Lets the alarm watch the current between samples.
    void watch();
    // The sample counter starts again at 1 (a fault of the unit).
    void restart_counter(qint64 now_ns) { acquisition.restart_counter(now_ns); }

    const Unit_settings &settings() const { return current; }
    const Sd_card &sd_card() const { return card; }

private:
    void add_acquisition_commands();
    void add_alarm_and_trigger_commands();
    void add_status_commands();

    void apply_faults();
    Reply start_acquisition();
    void start_recording();
    void record_sample(qint64 counter, double reported, const Waveform::Reading &reading);
    void stop_recording();
    void start_triggered(qint64 start_ns);
    double current_now();
    double seconds_now() const;

    Unit_config config;
    const Time_source &time;
    Trigger_line *trigger;
    Unit_settings current;
    Network_in_use network;
    Unit_state state;
    Unit_clock clock;
    Sd_card card;
    Sd_transfer transfers;
    Sd_recorder recorder;
    Waveform waveform;
    Acquisition acquisition;
    Command_table commands;
};
