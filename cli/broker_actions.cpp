// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/broker_actions.h"

#include "cli/stop_signals.h"
#include "cli/unit_watch.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

int say(int status, const QString &message)
{
    QTextStream(stderr) << "korvex-cli: " << message << '\n';
    return status;
}

int action_watch(const Cli_options &options)
{
    QTextStream out(stdout);
    Stop_signals stop;
    Unit_watch watch(options, out);
    int status = Exit_status::ok;
    QString why;
    QObject::connect(&stop, &Stop_signals::stop_asked, &watch, [] { QCoreApplication::exit(0); });
    QObject::connect(&watch, &Unit_watch::ended, &watch, [&](int exit_status, const QString &text) {
        status = exit_status;
        why = text;
        QCoreApplication::exit(exit_status);
    });
    if (!watch.start(why))
        return say(Exit_status::connection_failed, why);
    QCoreApplication::exec();
    watch.stop();
    if (status != Exit_status::ok)
        return say(status, why);
    return Exit_status::ok;
}

} // namespace

int run_through_broker(const Cli_options &options)
{
    switch (options.action) {
    case Cli_options::Action::watch:
        return action_watch(options);
    default:
        break;
    }
    return say(Exit_status::usage, QStringLiteral("not available through the broker"));
}
