// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sim/fault_gate.h"
#include "sim/unit_faults.h"

#include <QHostAddress>
#include <QString>
#include <QStringList>

struct Sim_options
{
    int units = 1;
    bool serial = false;
    quint16 port = 10001;
    QHostAddress first_address = QHostAddress(QStringLiteral("127.0.0.1"));
    QString serial_link_prefix = QStringLiteral("/tmp/korvex-sim-");
    QByteArray firmware = "2.1.0";
    QByteArray password = "korvex";
    QString log_path;
    QString sd_dump_name;
    int trigger_master = -1; // unit index with its trigger output on at start, -1 for none
    Fault_options faults;
    Unit_faults unit_faults;
    int fault_unit = -1; // -1: the fault options apply to every unit
    bool control = false;
};

// Reads the command line. Prints --help and --version itself.
class Sim_command_line
{
public:
    enum class Outcome { run, exit_success, exit_failure };

    Outcome parse(const QStringList &arguments, Sim_options &options);
};
