// SPDX-License-Identifier: GPL-3.0-or-later
#include "korvex_version.h"
#include "sim/fault_control.h"
#include "sim/sd_files.h"
#include "sim/sim_options.h"
#include "sim/simulator.h"
#include "sim/termination_signals.h"

#include <QCoreApplication>
#include <cstdio>

namespace {
// Runs the simulator as a command-line program, or just writes one factory SD file to standard
// output and exits. A normal run parses the options, installs the signal watch, starts the units,
// announces them and then stays in the event loop until asked to quit. The exit status is 2 for a
// refused command line and 1 for a later failure.
int dump_sd_file(const Sim_options &options)
{
    for (const Sd_file &file : factory_sd_files(options.faults.sd_ack_file))
        if (file.name.compare(options.sd_dump_name.toLatin1(), Qt::CaseInsensitive) == 0) {
            std::fwrite(file.content.constData(), 1, file.content.size(), stdout);
            // A short file may still sit in the stdio buffer, so a write error can first show up
            // at this flush.
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
    std::fprintf(stderr, "korvex-sim: no file %s on the card\n", qPrintable(options.sd_dump_name));
    return 1;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korvex-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KORVEX_VERSION));

    Sim_options options;
    switch (Sim_command_line().parse(app.arguments(), options)) {
    case Sim_command_line::Outcome::exit_success:
        return 0;
    case Sim_command_line::Outcome::exit_failure:
        return 2;
    case Sim_command_line::Outcome::run:
        break;
    }
    // Comes before any unit is started or line printed, so the output holds nothing but the file's
    // bytes.
    if (!options.sd_dump_name.isEmpty())
        return dump_sd_file(options);

    Termination_signals termination;
    if (!termination.install()) {
        std::fprintf(stderr, "korvex-sim: cannot watch for termination signals\n");
        return 1;
    }
    QObject::connect(&termination, &Termination_signals::requested, &app, &QCoreApplication::quit);

    Simulator simulator(options);
    QByteArrayList lines;
    QString error;
    if (!simulator.start(lines, error)) {
        std::fprintf(stderr, "korvex-sim: %s\n", qPrintable(error));
        return 1;
    }
    for (const QByteArray &line : lines)
        std::printf("%s\n", line.constData());
    std::printf("ready\n");
    // Standard output to a pipe is normally block-buffered; without the flush, a program waiting
    // for "ready" could wait forever.
    std::fflush(stdout);
    // Declared after the simulator and so destroyed before it, which keeps the reference in the
    // callback valid for as long as control exists.
    Fault_control control(
        simulator.unit_count(), [&simulator](int unit) { return simulator.session(unit); });
    if (options.control)
        control.start();
    return app.exec();
}
