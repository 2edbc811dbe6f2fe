// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/application_setup.h"
#include "app/mainwindow.h"
#include "resources/version.h"

#include <QApplication>

// Sets the high-DPI attributes before the QApplication exists, as Qt requires, then shows the
// window and runs the event loop.
int main(int argc, char *argv[])
{
    set_high_dpi_attributes();
    QApplication app(argc, argv);
    set_application_identity();
    MainWindow window;
    window.setWindowTitle(application_title());
    window.show();
    return app.exec();
}
