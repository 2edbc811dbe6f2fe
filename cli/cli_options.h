// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/broker_url.h"
#include "link/catalogue.h"
#include "link/link_address.h"

#include <QList>
#include <QString>
#include <QStringList>

// One command for the device thread's queue, as given on the command line: N or N=ARGUMENT.
struct Queued_command
{
    Command_id id {};
    bool has_argument = false;
    QString argument;
};

struct Cli_options
{
    enum class Action { info, run, acquire, sd_list, sd_read, watch };

    Link_address address;
    // Through a node's broker instead of a direct link.
    bool through_broker = false;
    Broker_url broker;
    QString ca_file;
    QString password; // never printed
    QString unit; // the unit's topic level or name as the node announces it
    int reply_timeout_ms = 3000;
    int period_ms = 80;

    Action action = Action::info;
    QList<Queued_command> commands; // run
    double seconds = 0.0; // acquire
    QString file_name; // sd-read
    QString out; // acquire, sd-read; empty: standard output (acquire only)
};

// Exit statuses, also listed in --help.
namespace Exit_status {
constexpr int ok = 0;
constexpr int usage = 1;
constexpr int connection_failed = 2;
constexpr int start_refused = 3;
constexpr int transfer_failed = 4;
constexpr int output_failed = 5;
constexpr int unit_not_answering = 6;
constexpr int unit_streaming = 7;
constexpr int samples_missing = 8;
constexpr int command_refused = 9;
} // namespace Exit_status

// Longest acquisition korvex-cli runs: a year.
constexpr double longest_acquisition_s = 365.0 * 24 * 3600;

// The commands of run that a node carries out for its units.
bool node_covers(Command_id id);

// Parses the program's arguments; on failure returns false with a message for the operator.
bool parse_cli_options(const QStringList &arguments, Cli_options &options, QString &error);
