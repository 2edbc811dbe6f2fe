// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/sim_options.h"

#include <QCommandLineParser>
#include <QRegularExpression>
#include <cstdio>

namespace {
// Turns the command line into a Sim_options and decides whether the program should run or exit.
// The options are declared first, then parsed, then checked one after another, with read_int
// handling the whole numbers. The first problem is reported through complain on stderr and ends
// the parse, so a user sees one message at a time. Options not given mostly keep the defaults
// already in the structure.
void complain(const QString &message)
{
    std::fprintf(stderr, "korvex-sim: %s\n", qPrintable(message));
}

// Reads one whole-number option within the inclusive range. An absent option counts as success and
// leaves value untouched, which is how the caller's default survives. On a bad value it prints the
// message itself, so callers only have to return.
bool read_int(const QCommandLineParser &parser, const QCommandLineOption &option, int minimum,
    int maximum, int &value)
{
    if (!parser.isSet(option))
        return true;
    bool ok = false;
    const int read = parser.value(option).toInt(&ok);
    // toInt gives 0 for text it cannot read, such as "12x", and 0 is a legal value for some
    // options, so ok has to be tested as well as the range.
    if (!ok || read < minimum || read > maximum) {
        // The message takes the option's first name, so the declarations below should list the
        // long name first.
        complain(QStringLiteral("--%1 wants a whole number from %2 to %3")
                     .arg(option.names().first())
                     .arg(minimum)
                     .arg(maximum));
        return false;
    }
    value = read;
    return true;
}
} // namespace

Sim_command_line::Outcome Sim_command_line::parse(
    const QStringList &arguments, Sim_options &options)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Simulated KORVEX units for testing and demonstrating KORVEX Viewer.\n"
        "Prints one line per unit, \"unit <i> tcp <address>:<port>\" or\n"
        "\"unit <i> serial <pty> <link>\", then \"ready\"; diagnostics go to stderr.\n"
        "\n"
        "Units: current in amperes, temperatures in degrees Celsius, freq: in hertz\n"
        "(0.001 to 200000), TS: in microseconds (5 to 1000000); in oscilloscope mode\n"
        "freq:? answers the effective rate 1e6/TS. dcct:model: takes \"<code 0..6>\n"
        "<serial>\" and dcct:model:? answers the same form. Mode, frequency, TS,\n"
        "channel set, trigger and EINIT are refused (NAK) while acquiring.\n"
        "The card holds LOG0001.TXT, LOG0002.TXT (over 4 MiB), LOG0003.TXT and\n"
        "EVENTS.TXT, lines ended by \\r\\n; SD:LS sends one name per write, each\n"
        "ended by \\r\\n, then ACK. A reader more than 8 MiB behind the stream\n"
        "overflows the unit's buffer: samples are dropped (the counter runs on)\n"
        "and error bit 16 is set.\n"
        "Acquiring with save:ON writes a new LOGnnnn.TXT to the card that grows\n"
        "with every sample, printed or not, until acq:OFF or SD:UNMOUNT."));
    parser.addHelpOption();
    parser.addVersionOption();

    const QCommandLineOption units(QStringLiteral("units"),
        QStringLiteral("Number of independent units (default 1)."), QStringLiteral("N"));
    const QCommandLineOption port(QStringLiteral("port"),
        QStringLiteral("TCP port of every unit (default 10001; 0 picks a free port per unit)."),
        QStringLiteral("P"));
    const QCommandLineOption first_address(QStringLiteral("first-address"),
        QStringLiteral("IPv4 address of unit 0; unit i listens on it plus i in the last octet "
                       "(default 127.0.0.1)."),
        QStringLiteral("A"));
    const QCommandLineOption serial(QStringLiteral("serial"),
        QStringLiteral("Serve every unit on a pseudo-terminal instead of TCP."));
    const QCommandLineOption serial_link(QStringLiteral("serial-link"),
        QStringLiteral("With --serial: unit i gets the symbolic link PREFIX<i> to its "
                       "pseudo-terminal, removed on exit (default /tmp/korvex-sim-)."),
        QStringLiteral("PREFIX"));
    const QCommandLineOption firmware(QStringLiteral("firmware"),
        QStringLiteral("Firmware version the units report: 1.x uses the first set of identity "
                       "request names, anything else the second (default 2.1.0)."),
        QStringLiteral("VERSION"));
    const QCommandLineOption password(QStringLiteral("password"),
        QStringLiteral("Password that password:<TEXT> must give (default korvex)."),
        QStringLiteral("TEXT"));
    const QCommandLineOption log(QStringLiteral("log"),
        QStringLiteral("Append every request received to FILE, one line each: local ISO-8601 "
                       "time with milliseconds, unit index, request (bytes outside 0x20..0x7E "
                       "and the backslash written as \\xHH)."),
        QStringLiteral("FILE"));
    const QCommandLineOption sd_dump(QStringLiteral("sd-dump"),
        QStringLiteral("Print the content of the SD-card file NAME to stdout and exit."),
        QStringLiteral("NAME"));
    const QCommandLineOption silent(QStringLiteral("silent"),
        QStringLiteral("Fault: accept the connection or open the line, never answer."));
    const QCommandLineOption greet_then_silent(QStringLiteral("greet-then-silent"),
        QStringLiteral("Fault: answer the first two greetings of a connection, then nothing."));
    const QCommandLineOption nak_all(QStringLiteral("nak-all"),
        QStringLiteral("Fault: answer the greeting, NAK to every other request."));
    const QCommandLineOption split_replies(QStringLiteral("split-replies"),
        QStringLiteral("Fault: send every reply and stream write in up to four pieces of a few "
                       "bytes, 1 to 4 ms apart."));
    const QCommandLineOption crlf(
        QStringLiteral("crlf"), QStringLiteral("Fault: end replies and sample lines with \\r\\n."));
    const QCommandLineOption garbage_only(QStringLiteral("garbage-only"),
        QStringLiteral("Fault: answer every request, the greeting too, with a line that is no "
                       "answer."));
    const QCommandLineOption stream_garbage(QStringLiteral("stream-garbage"),
        QStringLiteral("Fault: put NUL bytes and non-numeric lines between sample lines now "
                       "and then (the counters of the sample lines stay without gaps)."));
    const QCommandLineOption overlong_line(QStringLiteral("overlong-line"),
        QStringLiteral("Fault: answer the first request after the greeting of a connection "
                       "with 1 MiB of text without a line end."));
    const QCommandLineOption drop_after_requests(QStringLiteral("drop-after-requests"),
        QStringLiteral("Fault: hang up after answering N requests of a connection (TCP: close "
                       "it; serial: close the pseudo-terminal and open a new one behind the "
                       "same link)."),
        QStringLiteral("N"));
    const QCommandLineOption drop_after_stream_seconds(QStringLiteral("drop-after-stream-seconds"),
        QStringLiteral("Fault: hang up once, when a connection has streamed for S seconds; "
                       "the connections after it are kept."),
        QStringLiteral("S"));
    const QCommandLineOption sd_pace(QStringLiteral("sd-pace"),
        QStringLiteral("Milliseconds between two chunks of an SD transfer (default 1)."),
        QStringLiteral("MS"));
    const QCommandLineOption sd_ack_file(QStringLiteral("sd-ack-file"),
        QStringLiteral("Fault: the card also holds ACKLOG.TXT, whose lines contain the letters "
                       "ACK and whose last chunk comes in one write with the final ACK."));
    const QCommandLineOption trigger_master(QStringLiteral("trigger-master"),
        QStringLiteral("Unit I (0-based) starts with its trigger output on, the master of a "
                       "synchronised start (default: none)."),
        QStringLiteral("I"));
    parser.addOption(trigger_master);
    const QList<QCommandLineOption> unit_fault_options = {
        {QStringLiteral("sd-missing"),
            QStringLiteral("Unit fault: no SD card in the slot; SD:MOUNT is refused and error "
                           "bit 0 is set.")},
        {QStringLiteral("sd-full"),
            QStringLiteral("Unit fault: the SD card is full; nothing is saved and error bit 5 "
                           "is set.")},
        {QStringLiteral("sd-write-error"),
            QStringLiteral("Unit fault: writing to the SD card fails; the first acquisition "
                           "that saves sets error bit 1.")},
        {QStringLiteral("head-fault"),
            QStringLiteral("Unit fault: the DCCT head reports a fault (error bit 8, sample "
                           "status bit 1).")},
        {QStringLiteral("head-not-matched"),
            QStringLiteral("Unit fault: another head than the configured one is fitted; "
                           "match:? answers FALSE and error bit 17 is set until match:force.")},
        {QStringLiteral("alarm-on"),
            QStringLiteral("Unit fault: the alarm is enabled and has tripped over its upper "
                           "limit (status bits 2, 3 and 22) until alarm:CLR.")},
    };
    parser.addOptions(
        {units, port, first_address, serial, serial_link, firmware, password, log, sd_dump, silent,
            greet_then_silent, nak_all, garbage_only, split_replies, crlf, stream_garbage,
            overlong_line, drop_after_requests, drop_after_stream_seconds, sd_pace, sd_ack_file});
    parser.addOptions(unit_fault_options);
    const QCommandLineOption cut_at(QStringLiteral("cut-at"),
        QStringLiteral("Fault: send every reply, stream write and SD chunk in two pieces, the "
                       "first N bytes and the rest 20 ms later."),
        QStringLiteral("N"));
    const QCommandLineOption fault_unit(QStringLiteral("fault-unit"),
        QStringLiteral("The fault options apply to unit I only; the others behave."),
        QStringLiteral("I"));
    const QCommandLineOption control(QStringLiteral("control"),
        QStringLiteral(
            "Read orders from standard input, one a line, that make a unit misbehave now; "
            "each is answered on stdout with \"ok <order>\" or \"error <reason>\". "
            "<unit> late <ms> [count]: the next count replies (0: all) come ms late. "
            "<unit> dup-ack [ms]: the next ACK is sent again ms later. <unit> ack-beside "
            "before|after: the next data reply goes out in one write with an ACK line before "
            "or after it. <unit> ack: an unsolicited ACK line. <unit> garbage: NUL bytes, bytes "
            "0x80-0xFF and lines that "
            "are no samples, between two sample lines. <unit> overlong: 1 MiB of text without "
            "a line end. <unit> silence <ms>: no output and no answers for ms; samples due "
            "meanwhile follow afterwards. <unit> cut <ms>: for ms every write is cut in two at "
            "a byte chosen anew. <unit> cut-at <n>: from now on every write is cut after n "
            "bytes, the rest 20 ms later (0: no more). <unit> high-reply: the next data reply "
            "carries every byte from 0x80 to 0xFF before its line end. <unit> restart-counter: "
            "the sample counter starts again at 1. "
            "<unit> close, <unit> reset: hang up (TCP close or reset; a pseudo-terminal is "
            "closed and a new one put behind the same link). stats: one line \"stats <unit> "
            "sent <sample lines> last <counter>\" per unit."));
    parser.addOptions({cut_at, fault_unit, control});

    if (!parser.parse(arguments)) {
        complain(parser.errorText());
        return Outcome::exit_failure;
    }
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return Outcome::exit_success;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        parser.showVersion(); // exits
    }
    if (!parser.positionalArguments().isEmpty()) {
        complain(
            QStringLiteral("unexpected argument %1").arg(parser.positionalArguments().first()));
        return Outcome::exit_failure;
    }

    int port_number = options.port;
    int drop_requests = 0;
    if (!read_int(parser, units, 1, 254, options.units)
        || !read_int(parser, port, 0, 65535, port_number)
        || !read_int(parser, drop_after_requests, 1, 1000000000, drop_requests)
        || !read_int(parser, sd_pace, 0, 60000, options.faults.sd_pace_ms)
        || !read_int(parser, cut_at, 1, 1000000, options.faults.cut_at)
        || !read_int(parser, fault_unit, 0, 253, options.fault_unit))
        return Outcome::exit_failure;
    if (parser.isSet(trigger_master)
        && !read_int(parser, trigger_master, 0, options.units - 1, options.trigger_master))
        return Outcome::exit_failure;
    if (options.fault_unit >= options.units) {
        complain(QStringLiteral("--fault-unit names a unit beyond --units"));
        return Outcome::exit_failure;
    }
    options.control = parser.isSet(control);
    options.port = static_cast<quint16>(port_number);
    options.faults.drop_after_requests = drop_requests;

    if (parser.isSet(first_address)) {
        const QHostAddress address(parser.value(first_address));
        if (address.protocol() != QAbstractSocket::IPv4Protocol) {
            complain(QStringLiteral("--first-address wants an IPv4 address"));
            return Outcome::exit_failure;
        }
        options.first_address = address;
    }
    if ((options.first_address.toIPv4Address() & 0xFF) + options.units - 1 > 255) {
        complain(QStringLiteral("--units %1 does not fit after %2 in the last octet")
                     .arg(options.units)
                     .arg(options.first_address.toString()));
        return Outcome::exit_failure;
    }
    if (parser.isSet(firmware)) {
        static const QRegularExpression version(QStringLiteral("^\\d+\\.\\d+\\.\\d+$"));
        if (!version.match(parser.value(firmware)).hasMatch()) {
            complain(QStringLiteral("--firmware wants a version such as 1.0.4 or 2.1.0"));
            return Outcome::exit_failure;
        }
        options.firmware = parser.value(firmware).toLatin1();
    }
    if (parser.isSet(password)) {
        options.password = parser.value(password).toLatin1();
        if (options.password.isEmpty()) {
            complain(QStringLiteral("--password must not be empty"));
            return Outcome::exit_failure;
        }
    }
    if (parser.isSet(drop_after_stream_seconds)) {
        bool ok = false;
        const double seconds = parser.value(drop_after_stream_seconds).toDouble(&ok);
        if (!ok || seconds <= 0) {
            complain(QStringLiteral("--drop-after-stream-seconds wants a positive number"));
            return Outcome::exit_failure;
        }
        options.faults.drop_after_stream_seconds = seconds;
    }
    options.serial = parser.isSet(serial);
    if (parser.isSet(serial_link))
        options.serial_link_prefix = parser.value(serial_link);
    options.log_path = parser.value(log);
    options.sd_dump_name = parser.value(sd_dump);
    options.faults.silent = parser.isSet(silent);
    options.faults.greet_then_silent = parser.isSet(greet_then_silent);
    options.faults.nak_all = parser.isSet(nak_all);
    options.faults.garbage_only = parser.isSet(garbage_only);
    options.faults.split_replies = parser.isSet(split_replies);
    options.faults.crlf = parser.isSet(crlf);
    options.faults.stream_garbage = parser.isSet(stream_garbage);
    options.faults.overlong_line = parser.isSet(overlong_line);
    options.faults.sd_ack_file = parser.isSet(sd_ack_file);
    Unit_faults &unit_faults = options.unit_faults;
    unit_faults.sd_missing = parser.isSet(QStringLiteral("sd-missing"));
    unit_faults.sd_full = parser.isSet(QStringLiteral("sd-full"));
    unit_faults.sd_write_error = parser.isSet(QStringLiteral("sd-write-error"));
    unit_faults.head_fault = parser.isSet(QStringLiteral("head-fault"));
    unit_faults.head_not_matched = parser.isSet(QStringLiteral("head-not-matched"));
    unit_faults.alarm_on = parser.isSet(QStringLiteral("alarm-on"));
    return Outcome::run;
}
