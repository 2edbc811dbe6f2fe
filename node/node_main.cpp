// SPDX-License-Identifier: GPL-3.0-or-later
#include "node/node_main.h"

#include "korvex_version.h"
#include "link/dcct_data.h"
#include "link/sample_batch.h"
#include "node/journal_log.h"
#include "node/node.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDebug>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signal_pipe[2] = {-1, -1};

void on_signal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signal_pipe[1], &byte, 1);
}

// SIGTERM (systemd's stop) and SIGINT end the event loop, so the node leaves the broker and
// closes every recording as on a normal end.
bool quit_on_signals(QCoreApplication &app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signal_pipe) != 0)
        return false;
    auto *notifier = new QSocketNotifier(signal_pipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] {
        char byte = 0;
        [[maybe_unused]] const ssize_t got = ::read(signal_pipe[0], &byte, 1);
        qInfo() << "stopping";
        app.quit();
    });
    struct sigaction action
    { };
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return sigaction(SIGTERM, &action, nullptr) == 0 && sigaction(SIGINT, &action, nullptr) == 0;
}

} // namespace

int run_node(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korvex-node"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KORVEX_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Serves KORVEX units to an MQTT broker: records every sample and publishes status, "
        "samples and events; takes commands."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption priorities(QStringLiteral("journal-priorities"),
        QStringLiteral("Start each log line with its <N> priority (on by itself under systemd)."));
    parser.addOption(priorities);
    parser.addPositionalArgument(
        QStringLiteral("config"), QStringLiteral("The configuration file."));
    parser.process(app);
    install_journal_log(parser.isSet(priorities) || qEnvironmentVariableIsSet("JOURNAL_STREAM"));
    if (parser.positionalArguments().size() != 1) {
        qCritical() << "usage: korvex-node CONFIG (see --help)";
        return 2;
    }
    Node_config config;
    QString why;
    if (!read_node_config(parser.positionalArguments().first(), config, why)) {
        qCritical().noquote() << why;
        return 2;
    }
    register_dcct_data_metatype();
    register_sample_batch_metatype();
    if (!quit_on_signals(app)) {
        qCritical() << "cannot catch the stop signals";
        return 1;
    }
    Node node(config);
    if (!node.start(why)) {
        qCritical().noquote() << why;
        return 1;
    }
    const int status = QCoreApplication::exec();
    node.shut_down();
    qInfo() << "stopped";
    return status;
}
