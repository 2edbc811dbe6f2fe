// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/application_setup.h"
#include "app/main_window.h"
#include "dialogs/about_dialog.h"
#include "dialogs/change_log.h"
#include "dialogs/dialog_password.h"
#include "dialogs/dialog_status.h"
#include "dialogs/monitor.h"
#include "dialogs/new_connection_dialog.h"
#include "dialogs/setup_dialog.h"
#include "link/dcct_thread.h"
#include "resources/version.h"
#include "settings/viewer_settings.h"

#include "tests/app/window_driver.h"
#include "tests/desktop/text_fit.h"

#include "tests/support/event_waits.h"
#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTabWidget>
#include <QtTest>

// The windows on a screen of 192 dots per inch, with the program's start-up
// attributes: no text of a label or button may be cut off. The test runs on a
// virtual screen of its own at that resolution, whose desktop asks for it too
// (with-font-dpi); the screenshots are kept.
class Test_high_dpi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { window_driver::forget_remembered_rows(); }
    void screen_is_scaled();
    void main_window_with_rows();
    void dialogs_data();
    void dialogs();

private:
    // Shows top, saves its picture and checks its texts; pages of tab widgets one by one.
    void check_window(QWidget *top, const QString &name);
    QString screenshots;
};

void Test_high_dpi::initTestCase()
{
    screenshots = QStringLiteral(KORVEX_BINARY_DIR "/screenshots");
    QVERIFY(QDir().mkpath(screenshots));
    window_driver::switch_off_update_checks();
}

void Test_high_dpi::screen_is_scaled()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    qInfo() << "physical dpi" << screen->physicalDotsPerInch() << "logical dpi"
            << screen->logicalDotsPerInch() << "device pixel ratio" << screen->devicePixelRatio();
    // Qt gives the resolution in device-independent pixels. The logical one, which follows
    // what the desktop asks for: Qt 6 takes the physical size from the X server's outputs,
    // which the virtual server does not set.
    const qreal device_dpi = screen->logicalDotsPerInch() * screen->devicePixelRatio();
    QVERIFY2(qAbs(device_dpi - 192) < 2, "the test's screen is not at 192 dpi");
    // Scaled: a point is as many device-independent pixels as on a 96 dpi screen.
    QCOMPARE(screen->devicePixelRatio(), 2.0);
    // Icons are drawn from pixmaps of the screen's resolution, not enlarged ones.
    const QPixmap icon = QApplication::windowIcon().pixmap(QSize(32, 32));
    QCOMPARE(icon.devicePixelRatio(), 2.0);
    QCOMPARE(icon.size(), QSize(64, 64));
}

void Test_high_dpi::check_window(QWidget *top, const QString &name)
{
    top->show();
    QVERIFY(QTest::qWaitForWindowExposed(top, Event_wait::ms));
    QStringList clipped;
    QList<QTabWidget *> tab_widgets = top->findChildren<QTabWidget *>();
    int pages = 1;
    for (QTabWidget *tabs : tab_widgets)
        pages = qMax(pages, tabs->count());
    for (int page = 0; page < pages; ++page) {
        for (QTabWidget *tabs : tab_widgets)
            tabs->setCurrentIndex(qMin(page, tabs->count() - 1));
        QCoreApplication::processEvents();
        const QString suffix = pages > 1 ? QStringLiteral("-%1").arg(page) : QString();
        QVERIFY(top->grab().save(screenshots + "/hidpi-" + name + suffix + ".png"));
        clipped << text_fit::clipped_texts(top);
    }
    clipped.removeDuplicates();
    QVERIFY2(clipped.isEmpty(), qPrintable(name + ": " + clipped.join("; ")));
}

void Test_high_dpi::main_window_with_rows()
{
    MainWindow window;
    window.setWindowTitle(application_title());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, Event_wait::ms));
    // Two rows, so the table holds every row button and Acquire All.
    window_driver::add_row(window, {false, QStringLiteral("192.168.100.201")});
    QTRY_COMPARE_WITH_TIMEOUT(window.row_count(), 1, Event_wait::ms);
    window_driver::add_row(window, {false, QStringLiteral("192.168.100.202")});
    QTRY_COMPARE_WITH_TIMEOUT(window.row_count(), 2, Event_wait::ms);
    check_window(&window, QStringLiteral("main-window"));
}

void Test_high_dpi::dialogs_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name :
        {"connection", "setup", "password", "monitor", "status", "about", "changelog"})
        QTest::newRow(name) << QString(name);
}

void Test_high_dpi::dialogs()
{
    QFETCH(QString, name);
    // Never started: the dialogs only need a unit to address.
    Dcct_thread unit(Link_address::ethernet(QStringLiteral("127.0.0.1")), 80);
    QScopedPointer<QDialog> dialog;
    if (name == "connection")
        dialog.reset(new New_connection_dialog);
    else if (name == "setup")
        dialog.reset(new Setup_dialog(&unit));
    else if (name == "password")
        dialog.reset(new Dialog_password);
    else if (name == "monitor")
        dialog.reset(new Monitor);
    else if (name == "status")
        dialog.reset(new Dialog_status(&unit));
    else if (name == "about")
        dialog.reset(new AboutDialog);
    else
        dialog.reset(new ChangeLog);
    check_window(dialog.data(), name);
}

int main(int argc, char *argv[])
{
    set_high_dpi_attributes();
    QApplication app(argc, argv);
    set_application_identity();
    Test_high_dpi test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_high_dpi.moc"
