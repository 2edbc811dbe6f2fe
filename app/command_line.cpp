// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_line.h"

#include "resources/version.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

const char *const description
    = "Operates KORVEX units and shows their recordings.\n"
      "\n"
      "Recordings (.h5 files) named on the command line are opened in the viewer already\n"
      "running for this account and settings profile, which is raised; without one, a new\n"
      "viewer opens them.";

// Profile names become part of a file and a socket name.
bool is_profile_name(const QString &name)
{
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9_-]{1,32}$"));
    return allowed.match(name).hasMatch();
}

// The parser builds its usage line from the application object's arguments; without one (the
// viewer parses before making its own) a core one serves, which needs no display.
QString help_text(const QCommandLineParser &parser, const QString &program)
{
    if (QCoreApplication::instance())
        return parser.helpText();
    QByteArray name = program.toLocal8Bit();
    int argc = 1;
    char *argv[] = {name.data(), nullptr};
    const QCoreApplication core(argc, argv);
    return parser.helpText();
}

} // namespace

Viewer_command_line Viewer_command_line::parse(
    const QStringList &arguments, const QString &working_folder)
{
    Viewer_command_line result;
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(description));
    // Qt's own options (-platform, -style, ...) are taken by the application object later.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
        QStringLiteral("Displays help on commandline options."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
        QStringLiteral("Displays version information."));
    const QCommandLineOption new_instance(QStringLiteral("new-instance"),
        QStringLiteral("Starts a viewer of its own, with a settings profile of its own (the "
                       "first numbered profile no viewer uses, unless --profile names one), "
                       "instead of handing the files to the viewer already running."));
    const QCommandLineOption profile(QStringLiteral("profile"),
        QStringLiteral("Uses the settings profile NAME (letters, digits, - and _): its own "
                       "remembered units and settings, and one viewer of its own."),
        QStringLiteral("NAME"));
    // Options the application object understands, so that they are not refused here.
    QCommandLineOption qt_valued({QStringLiteral("platform"), QStringLiteral("style"),
                                     QStringLiteral("display"), QStringLiteral("qwindowgeometry"),
                                     QStringLiteral("qwindowtitle"), QStringLiteral("stylesheet"),
                                     QStringLiteral("platformtheme"), QStringLiteral("plugin")},
        QString(), QStringLiteral("value"));
    qt_valued.setFlags(QCommandLineOption::HiddenFromHelp);
    QCommandLineOption qt_switches(
        {QStringLiteral("reverse"), QStringLiteral("sync"), QStringLiteral("widgetcount")},
        QString());
    qt_switches.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(new_instance);
    parser.addOption(profile);
    parser.addOption(qt_valued);
    parser.addOption(qt_switches);
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("Recordings to open."),
        QStringLiteral("[FILE.h5...]"));

    const QString program = arguments.value(0, QStringLiteral("korvex-viewer"));
    if (!parser.parse(arguments)) {
        result.outcome = Outcome::refused;
        result.text = QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n")
                          .arg(QFileInfo(program).fileName(), parser.errorText());
        return result;
    }
    if (parser.isSet(help)) {
        result.outcome = Outcome::answered;
        result.text = help_text(parser, program);
        return result;
    }
    if (parser.isSet(version)) {
        result.outcome = Outcome::answered;
        result.text = QStringLiteral("%1 %2\n").arg(
            QFileInfo(program).fileName(), QString::fromLatin1(korvex_version));
        return result;
    }
    if (parser.isSet(profile)) {
        result.profile = parser.value(profile);
        if (!is_profile_name(result.profile)) {
            result.outcome = Outcome::refused;
            result.text = QStringLiteral("%1: the profile name '%2' may hold only letters, digits, "
                                         "- and _ (up to 32)\n")
                              .arg(QFileInfo(program).fileName(), result.profile);
            return result;
        }
    }
    result.new_instance = parser.isSet(new_instance);
    const QDir folder(working_folder);
    for (const QString &file : parser.positionalArguments())
        result.files.append(QDir::cleanPath(folder.absoluteFilePath(file)));
    return result;
}
