// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/broker_actions.h"
#include "cli/cli_actions.h"
#include "cli/cli_options.h"
#include "cli/link_session.h"
#include "korvex_version.h"
#include "link/dcct_data.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korvex-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KORVEX_VERSION));
    register_dcct_data_metatype();

    Cli_options options;
    QString error;
    if (!parse_cli_options(QCoreApplication::arguments(), options, error)) {
        const bool help = QCoreApplication::arguments().contains(QStringLiteral("--help"))
            || QCoreApplication::arguments().contains(QStringLiteral("-h"));
        (help ? QTextStream(stdout) : QTextStream(stderr)) << error << '\n';
        return help ? Exit_status::ok : Exit_status::usage;
    }

    if (options.through_broker)
        return run_through_broker(options);

    Link_session session(options);
    if (!session.open()) {
        QTextStream(stderr) << "korvex-cli: connection failed: " << session.failure() << '\n';
        return Exit_status::connection_failed;
    }
    // A unit left streaming that refuses PRINT:OFF takes no other request; run may still stop
    // it (3=OFF, 16=OFF).
    if (session.unit_streams() && options.action != Cli_options::Action::run) {
        QTextStream(stderr) << "korvex-cli: the unit is acquiring and keeps streaming (it "
                               "refused PRINT:OFF); stop it first, for example with run 3=OFF\n";
        return Exit_status::unit_streaming;
    }
    switch (options.action) {
    case Cli_options::Action::info:
        return action_info(session);
    case Cli_options::Action::run:
        return action_run(session, options.commands);
    case Cli_options::Action::acquire:
        return action_acquire(session, options);
    case Cli_options::Action::sd_list:
        return action_sd_list(session);
    case Cli_options::Action::sd_read:
        return action_sd_read(session, options);
    case Cli_options::Action::watch: // refused without --broker
        break;
    }
    return Exit_status::usage;
}
