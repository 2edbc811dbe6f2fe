// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// What the viewer was asked on its command line. Parsed before any application object exists,
// so that --help, --version and a mistyped option are answered on the terminal without a
// display or a window.
struct Viewer_command_line
{
    enum class Outcome { run, answered, refused };

    Outcome outcome = Outcome::run;
    // Printed before the program ends when the outcome is not run: standard output when
    // answered, standard error when refused.
    QString text;
    // Recordings to open, absolute, in the order given.
    QStringList files;
    // Starts a viewer of its own rather than handing the files to the one running.
    bool new_instance = false;
    // The settings profile: empty for the default one.
    QString profile;

    // arguments as the program got them, the program's name first; relative file names are
    // taken from working_folder.
    static Viewer_command_line parse(const QStringList &arguments, const QString &working_folder);
};
