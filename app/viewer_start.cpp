// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/viewer_start.h"

#include "app/application_setup.h"
#include "app/main_window.h"
#include "resources/version.h"
#include "translations/translations.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>

#include <cstdio>

int run_viewer(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    Viewer_command_line command = Viewer_command_line::parse(arguments, QDir::currentPath());
    if (command.outcome != Viewer_command_line::Outcome::run) {
        const bool answered = command.outcome == Viewer_command_line::Outcome::answered;
        std::fputs(command.text.toLocal8Bit().constData(), answered ? stdout : stderr);
        return answered ? 0 : 1;
    }

    set_high_dpi_attributes();
    QApplication app(argc, argv);
    set_application_identity();
    install_translations();
    Viewer_start start(std::move(command));
    if (const std::optional<int> exit_code = start.start())
        return *exit_code;
    return QApplication::exec();
}

void use_settings_profile(const QString &profile)
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
        profile.isEmpty() ? config : config + QStringLiteral("/Halvorn/profiles/") + profile);
}

Viewer_start::Viewer_start(Viewer_command_line command) : command(std::move(command)) { }

Viewer_start::~Viewer_start() = default;

std::optional<int> Viewer_start::start()
{
    Single_instance::Start started = Single_instance::Start::failed;
    if (command.new_instance && command.profile.isEmpty()) {
        started = single.start_new_profile();
    } else if (command.new_instance && single.is_running(command.profile)) {
        std::fprintf(stderr, "korvex-viewer: a viewer of the profile %s runs already\n",
            qPrintable(command.profile));
        return 1;
    } else {
        started = single.start(command.profile, command.files);
    }
    if (started == Single_instance::Start::handed_over)
        return 0;
    if (started == Single_instance::Start::failed) {
        std::fprintf(stderr, "korvex-viewer: %s\n", qPrintable(single.failure()));
        QMessageBox box(
            QMessageBox::Critical, application_title(), single.failure(), QMessageBox::Ok);
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return 1;
    }

    use_settings_profile(single.profile());
    main_window = std::make_unique<MainWindow>();
    QString title = application_title();
    if (!single.profile().isEmpty())
        title += QStringLiteral(" (%1)").arg(single.profile());
    main_window->setWindowTitle(title);
    QObject::connect(&single, &Single_instance::files_handed_over, main_window.get(),
        [window = main_window.get()](const QStringList &files) {
            window->open_recordings(files);
            window->bring_to_front();
        });
    main_window->show();
    if (!command.files.isEmpty())
        main_window->open_recordings(command.files);
    return std::nullopt;
}
