// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sim/sim_options.h"
#include "sim/time_source.h"
#include "sim/trigger_line.h"
#include "sim/wire_log.h"

#include <QObject>
#include <memory>
#include <vector>

class Transport;
class Unit_interpreter;
class Unit_session;

// All units of one run, their transports and the trigger line they share.
class Simulator : public QObject
{
    Q_OBJECT

public:
    explicit Simulator(const Sim_options &options, QObject *parent = nullptr);
    ~Simulator() override;

    // Opens every transport; on success the start-up lines are in lines.
    bool start(QByteArrayList &lines, QString &error);

    int unit_count() const { return int(sessions.size()); }
    Unit_session *session(int unit) const { return sessions.at(size_t(unit)).get(); }

private:
    Sim_options options;
    System_time_source time;
    Trigger_line trigger;
    Wire_log log;
    std::vector<std::unique_ptr<Unit_interpreter>> units;
    std::vector<std::unique_ptr<Transport>> transports;
    std::vector<std::unique_ptr<Unit_session>> sessions;
    // Each unit's own fault options: with a fault unit named, the others behave.
    std::vector<std::unique_ptr<Fault_options>> unit_faults;
};
