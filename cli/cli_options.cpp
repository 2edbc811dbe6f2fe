// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_options.h"

#include "cli/password_file.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QProcessEnvironment>

namespace {

const char *const description
    = "Headless client of a KORVEX unit, built on the viewer's own device link.\n"
      "\n"
      "Actions:\n"
      "  info                      read identity, settings and status; print the record as JSON\n"
      "  run N[=ARGUMENT] ...      perform command numbers in order; print the record as JSON\n"
      "  acquire --seconds S       acquire for S seconds; write one tab-separated line per\n"
      "                            sample (header first: time_s, current_A, then the channels\n"
      "                            the unit streams) to --out or standard output\n"
      "  sd-list                   list the SD card: one line per file, name TAB size in bytes\n"
      "                            (-1 when the unit gave no size)\n"
      "  sd-read NAME --out FILE   copy a file off the SD card, byte for byte\n"
      "\n"
      "Through a node's broker (--broker URL) instead of a direct link:\n"
      "  watch UNIT                print each status change of the unit, the node going offline\n"
      "                            and the broker going away, one timestamped line each, until\n"
      "                            SIGINT or SIGTERM (exit status 0)\n"
      "  info, run, acquire        with --unit UNIT, as far as the node's commands go: run takes\n"
      "                            3=ON, 3=OFF and the settings 6, 8, 33, 37, 38 and 72; acquire\n"
      "                            writes what the broker delivers, .h5 files as the recorder\n"
      "                            writes them, else tab-separated lines; SIGINT or SIGTERM\n"
      "                            stop it early\n"
      "UNIT is the unit's topic level (its address, e.g. 10.0.0.7) or its name. URL is\n"
      "mqtt://[user@]host[:port]/topic-prefix, e.g. mqtt://operator@10.0.0.2/korvex/node-a, or\n"
      "mqtts://... for TLS with --ca FILE. The password is read from --password-file FILE (a\n"
      "regular file only its owner may read) or else from the environment variable\n"
      "KORVEX_BROKER_PASSWORD; it is never given on the command line.\n"
      "\n"
      "Text the unit sent is printed with control characters and backslashes as \\xHH.\n"
      "\n"
      "Exit status: 0 done, 1 usage, 2 connection failed or lost (its meaning is printed),\n"
      "3 acquisition start refused, 4 SD transfer failed or incomplete (listing cut, sizes\n"
      "missing, copy short), 5 output file not written, 6 the unit left requests unanswered\n"
      "or did not finish in time, 7 the unit keeps streaming (acquiring with printing on and\n"
      "refusing PRINT:OFF) or did not acknowledge acq:OFF, 8 the recording misses samples\n"
      "(batches the broker did not deliver, told on standard error), 9 the node refused or\n"
      "failed a command (its reason is printed).";

// Splits at the first equals sign only, so 3=OFF gives id 3 with argument OFF, and 7=a=b gives id
// 7 with argument a=b. The result is the validity of the number alone; on false the command has
// still been written, with id 0.
bool parse_command(const QString &text, Queued_command &command)
{
    const int equals = text.indexOf(QLatin1Char('='));
    bool ok = false;
    command.id = Command_id((equals < 0 ? text : text.left(equals)).toInt(&ok));
    // Keeps "N=" apart from "N": both have an empty argument, but the session queues them through
    // different overloads of enqueue_command.
    command.has_argument = equals >= 0;
    command.argument = equals < 0 ? QString() : text.mid(equals + 1);
    return ok;
}

bool read_password(const QCommandLineParser &parser, const QCommandLineOption &file,
    Cli_options &options, QString &error)
{
    if (parser.isSet(file))
        return read_password_file(parser.value(file), options.password, error);
    options.password = QProcessEnvironment::systemEnvironment().value(
        QString::fromLatin1(broker_password_variable));
    return true;
}

// What only a link through the broker takes, and what a node does not do.
bool check_broker_options(const QCommandLineParser &parser, const QCommandLineOption &ca,
    const QCommandLineOption &password_file, Cli_options &options, QString &error)
{
    if (!parse_broker_url(parser.value(QStringLiteral("broker")), options.broker, error))
        return false;
    options.ca_file = parser.value(ca);
    if (options.broker.tls == options.ca_file.isEmpty()) {
        error = options.broker.tls ? QStringLiteral(
                    "mqtts:// needs --ca FILE, the CA that signed the broker's certificate.")
                                   : QStringLiteral("--ca FILE goes with an mqtts:// URL.");
        return false;
    }
    return read_password(parser, password_file, options, error);
}

QString command_text(const Queued_command &command)
{
    return QString::number(int(command.id))
        + (command.has_argument ? QLatin1Char('=') + command.argument : QString());
}

// What a node does for a unit, checked before anything reaches the broker.
bool check_node_action(const Cli_options &options, QString &error)
{
    if (options.action == Cli_options::Action::sd_list
        || options.action == Cli_options::Action::sd_read) {
        error = QStringLiteral("The node's commands do not reach the SD card: sd-list and sd-read "
                               "need a direct link (--tcp or --serial).");
        return false;
    }
    if (options.unit.isEmpty()) {
        error = QStringLiteral("--broker needs the unit: --unit UNIT (watch UNIT).");
        return false;
    }
    for (const Queued_command &command : options.commands) {
        const bool acquisition = command.id == Command_id::set_acquisition;
        const bool covered = node_covers(command.id) && command.has_argument
            && (!acquisition || command.argument == QLatin1String("ON")
                || command.argument == QLatin1String("OFF"));
        if (!covered) {
            error = QStringLiteral("The node's commands do not cover %1: through the broker run "
                                   "takes 3=ON, 3=OFF and 6, 8, 33, 37, 38 or 72 with a value.")
                        .arg(command_text(command));
            return false;
        }
    }
    return true;
}

} // namespace

bool node_covers(Command_id id)
{
    switch (id) {
    case Command_id::set_acquisition:
    case Command_id::set_frequency:
    case Command_id::set_ts:
    case Command_id::set_pturns:
    case Command_id::set_alarm_ulim:
    case Command_id::set_alarm_llim:
    case Command_id::set_korvex_name:
        return true;
    default:
        return false;
    }
}

bool parse_cli_options(const QStringList &arguments, Cli_options &options, QString &error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(description));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption tcp({"t", "tcp"}, "Unit reached over TCP at ADDRESS.", "ADDRESS");
    const QCommandLineOption serial({"s", "serial"}, "Unit reached on serial port PORT.", "PORT");
    const QCommandLineOption port("port", "TCP port of the unit (default 10001).", "P", "10001");
    const QCommandLineOption timeout(
        "reply-timeout", "Longest wait for a reply, milliseconds (default 3000).", "MS", "3000");
    const QCommandLineOption period(
        "period", "Device thread period, milliseconds (default 80).", "MS", "80");
    const QCommandLineOption seconds("seconds", "acquire: how long to acquire.", "S");
    const QCommandLineOption out("out", "acquire, sd-read: output file.", "FILE");
    const QCommandLineOption broker(
        "broker", "Unit served by a node, through the broker at URL.", "URL");
    const QCommandLineOption unit("unit", "--broker: the unit (topic level or name).", "UNIT");
    const QCommandLineOption ca("ca", "mqtts://: the CA that signed the broker.", "FILE");
    const QCommandLineOption password_file(
        "password-file", "--broker: the file with the broker password.", "FILE");
    parser.addOptions(
        {tcp, serial, port, timeout, period, seconds, out, broker, unit, ca, password_file});
    parser.addPositionalArgument(
        "action", "info | run | acquire | sd-list | sd-read | watch (--broker only)");

    if (!parser.parse(arguments)) {
        error = parser.errorText();
        return false;
    }
    if (parser.isSet("help")) {
        error = parser.helpText();
        return false;
    }
    if (parser.isSet("version"))
        parser.showVersion(); // exits
    if (int(parser.isSet(tcp)) + int(parser.isSet(serial)) + int(parser.isSet(broker)) != 1) {
        error
            = QStringLiteral("Give exactly one of --tcp ADDRESS, --serial PORT and --broker URL.");
        return false;
    }
    options.through_broker = parser.isSet(broker);
    if (!options.through_broker
        && (parser.isSet(unit) || parser.isSet(ca) || parser.isSet(password_file))) {
        error = QStringLiteral("--unit, --ca and --password-file go with --broker URL.");
        return false;
    }
    if (options.through_broker && parser.isSet(port)) {
        error = QStringLiteral("--port goes with --tcp; a broker's port is part of its URL.");
        return false;
    }
    if (options.through_broker) {
        if (!check_broker_options(parser, ca, password_file, options, error))
            return false;
        options.unit = parser.value(unit);
    } else {
        options.address = parser.isSet(tcp)
            ? Link_address::ethernet(parser.value(tcp), parser.value(port))
            : Link_address::serial(parser.value(serial));
    }
    bool ok_timeout = false;
    bool ok_period = false;
    options.reply_timeout_ms = parser.value(timeout).toInt(&ok_timeout);
    options.period_ms = parser.value(period).toInt(&ok_period);
    if (!ok_timeout || !ok_period || options.reply_timeout_ms <= 0 || options.period_ms <= 0) {
        error = QStringLiteral("--reply-timeout and --period take positive milliseconds.");
        return false;
    }
    options.out = parser.value(out);

    const QStringList positional = parser.positionalArguments();
    const QString action = positional.value(0);
    if (action == QLatin1String("info") && positional.size() == 1) {
        options.action = Cli_options::Action::info;
    } else if (action == QLatin1String("run") && positional.size() > 1) {
        options.action = Cli_options::Action::run;
        for (const QString &text : positional.mid(1)) {
            Queued_command command;
            if (!parse_command(text, command)) {
                error = QStringLiteral("Not a command number: %1").arg(text);
                return false;
            }
            options.commands.append(command);
        }
    } else if (action == QLatin1String("acquire") && positional.size() == 1) {
        options.action = Cli_options::Action::acquire;
        bool ok = false;
        options.seconds = parser.value(seconds).toDouble(&ok);
        // toDouble accepts "inf" and "nan"; neither is a duration.
        if (!ok || !(options.seconds > 0) || !(options.seconds <= longest_acquisition_s)) {
            error = QStringLiteral("acquire needs --seconds S with 0 < S <= %1.")
                        .arg(longest_acquisition_s, 0, 'f', 0);
            return false;
        }
    } else if (action == QLatin1String("watch") && options.through_broker
        && positional.size() == (options.unit.isEmpty() ? 2 : 1)) {
        options.action = Cli_options::Action::watch;
        if (options.unit.isEmpty())
            options.unit = positional.at(1);
    } else if (action == QLatin1String("sd-list") && positional.size() == 1) {
        options.action = Cli_options::Action::sd_list;
    } else if (action == QLatin1String("sd-read") && positional.size() == 2) {
        options.action = Cli_options::Action::sd_read;
        options.file_name = positional.at(1);
        if (options.out.isEmpty()) {
            error = QStringLiteral("sd-read needs --out FILE.");
            return false;
        }
    } else {
        error = parser.helpText();
        return false;
    }
    return !options.through_broker || check_node_action(options, error);
}
