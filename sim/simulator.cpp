// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/simulator.h"

#include "sim/pty_transport.h"
#include "sim/tcp_transport.h"
#include "sim/unit_interpreter.h"
#include "sim/unit_session.h"

// Builds the units of one run and owns them with their transports, sessions and fault options.
// start() goes through the units in index order, opening each transport before wiring a unit and a
// session to it. The units share one time source and one trigger line, and the request log when
// one is open.
Simulator::Simulator(const Sim_options &options, QObject *parent)
    : QObject(parent), options(options)
{ }

Simulator::~Simulator()
{
    // Sessions refer to units and transports.
    sessions.clear();
    // Sessions were handed these options as well. Left to the default order, this member would go
    // before them, because it is declared last.
    unit_faults.clear();
    transports.clear();
    units.clear();
}

// Stops at the first failure. Lines and transports of earlier units then stay as they are, so
// lines is meaningful only when true is returned.
bool Simulator::start(QByteArrayList &lines, QString &error)
{
    if (!options.log_path.isEmpty() && !log.open(options.log_path, error)) {
        error = QStringLiteral("cannot open the log %1: %2").arg(options.log_path, error);
        return false;
    }
    Wire_log *wire_log = options.log_path.isEmpty() ? nullptr : &log;
    for (int i = 0; i < options.units; ++i) {
        const QHostAddress address(options.first_address.toIPv4Address() + static_cast<quint32>(i));
        std::unique_ptr<Transport> transport;
        if (options.serial)
            transport
                = std::make_unique<Pty_transport>(options.serial_link_prefix + QString::number(i));
        else
            transport = std::make_unique<Tcp_transport>(address, options.port);
        // Has to come before description() is used, because a port of 0 gets its real number only
        // by listening.
        if (!transport->start(error))
            return false;

        auto faults = std::make_unique<Fault_options>(options.faults);
        if (options.fault_unit >= 0 && options.fault_unit != i) {
            *faults = Fault_options();
            // Pace and ACK file stay the same for all units even when faults are confined to one.
            faults->sd_pace_ms = options.faults.sd_pace_ms;
            faults->sd_ack_file = options.faults.sd_ack_file;
        }

        Unit_config config;
        config.index = i;
        config.firmware = options.firmware;
        config.password = options.password;
        config.line_end = faults->crlf ? "\r\n" : "\r";
        config.ip_in_use = options.serial ? "192.168.1." + QByteArray::number(100 + i)
                                          : address.toString().toLatin1();
        config.sd_ack_file = options.faults.sd_ack_file;
        config.trigger_out = i == options.trigger_master;
        config.faults = options.unit_faults;
        auto unit = std::make_unique<Unit_interpreter>(config, time, &trigger);
        // The session is created before the pointers are moved into the vectors, since moving
        // empties them. The objects themselves stay where they are on the heap.
        sessions.push_back(
            std::make_unique<Unit_session>(i, *unit, *transport, *faults, wire_log, time));
        unit_faults.push_back(std::move(faults));
        lines.append("unit " + QByteArray::number(i) + ' ' + transport->description());
        units.push_back(std::move(unit));
        transports.push_back(std::move(transport));
    }
    return true;
}
