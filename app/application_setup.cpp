// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/application_setup.h"

#include "resources/resources.h"
#include "resources/version.h"
#include "settings/viewer_settings.h"

#include <QApplication>
#include <QIcon>

void set_high_dpi_attributes()
{
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
#endif
}

void set_application_identity()
{
    // A default-constructed QSettings finds its store by these two names, so changing either one
    // would lose sight of values saved earlier.
    QCoreApplication::setOrganizationName(Viewer_settings::organisation);
    QCoreApplication::setApplicationName(Viewer_settings::application);
    QCoreApplication::setApplicationVersion(QString::fromLatin1(korvex_version));
    // Lets a Wayland compositor or a task bar match windows to the desktop entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("korvex-viewer"));
    // Comes before the icon, whose ":/" path is looked up among loaded resources; QIcon raises no
    // error when the path is missing.
    load_korvex_resources();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/Icons/Images/HX-600.png")));
}
