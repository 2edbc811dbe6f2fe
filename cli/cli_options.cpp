// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_options.h"

#include <QCommandLineParser>
#include <QCoreApplication>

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
      "Text the unit sent is printed with control characters and backslashes as \\xHH.\n"
      "\n"
      "Exit status: 0 done, 1 usage, 2 connection failed or lost (its meaning is printed),\n"
      "3 acquisition start refused, 4 SD transfer failed or incomplete (listing cut, sizes\n"
      "missing, copy short), 5 output file not written, 6 the unit left requests unanswered\n"
      "or did not finish in time, 7 the unit keeps streaming (acquiring with printing on and\n"
      "refusing PRINT:OFF) or did not acknowledge acq:OFF.";

bool parse_command(const QString &text, Queued_command &command)
{
    const int equals = text.indexOf(QLatin1Char('='));
    bool ok = false;
    command.id = Command_id((equals < 0 ? text : text.left(equals)).toInt(&ok));
    command.has_argument = equals >= 0;
    command.argument = equals < 0 ? QString() : text.mid(equals + 1);
    return ok;
}

} // namespace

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
    parser.addOptions({tcp, serial, port, timeout, period, seconds, out});
    parser.addPositionalArgument("action", "info | run | acquire | sd-list | sd-read");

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
    if (parser.isSet(tcp) == parser.isSet(serial)) {
        error = QStringLiteral("Give exactly one of --tcp ADDRESS and --serial PORT.");
        return false;
    }
    options.address = parser.isSet(tcp)
        ? Link_address::ethernet(parser.value(tcp), parser.value(port))
        : Link_address::serial(parser.value(serial));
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
    return true;
}
