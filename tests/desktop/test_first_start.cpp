// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/application_setup.h"
#include "app/main_window.h"
#include "plot/plot_interaction.h"
#include "settings/save_folder.h"
#include "settings/viewer_settings.h"
#include "update/updates.h"

#include "tests/app/window_fixture.h"
#include "tests/support/modal_box_answerer.h"

#include <QApplication>
#include <QFileDialog>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/support/event_waits.h"
#include <functional>

// A first start as an installed program: no maintenance tool beside it, a
// read-only working folder, nothing stored yet.
class Test_first_start : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void identity_is_set_on_the_application();
    void no_box_at_start_without_a_maintenance_tool();
    void automatic_updates_default_data();
    void automatic_updates_default();
    void manual_check_still_reports_the_missing_tool();
    void save_folder_is_remembered();
    void save_dialog_never_starts_in_the_working_folder();

private:
    // QSettings itself works out the path, so it follows the platform's rules. Asking for the name
    // creates no file, which the check that starting writes nothing relies on.
    static QString settings_file()
    {
        return QSettings(Viewer_settings::organisation, Viewer_settings::application).fileName();
    }
};

namespace {
// The folder a Save dialog opened from trigger shows; the dialog is cancelled.
QString save_dialog_folder(const std::function<void()> &trigger)
{
    QString folder;
    // The timer runs before trigger() because control stays inside the dialog's own event loop
    // until the dialog closes; only a callback served by that loop can look at the dialog and
    // dismiss it.
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, &folder] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        // A tick that comes before the dialog is on screen does nothing, and the next one tries
        // again 10 ms later.
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped first, so that no further tick acts on the dialog. The timer is deleted later,
        // not here, because this code runs inside its own signal.
        timer->stop();
        timer->deleteLater();
        // Read before reject(), while the dialog is still open; folder is then filled by the time
        // trigger() returns.
        folder = dialog->directory().absolutePath();
        dialog->reject();
    });
    timer->start(10);
    trigger();
    return folder;
}
} // namespace

void Test_first_start::init()
{
    QFile::remove(settings_file());
}

void Test_first_start::identity_is_set_on_the_application()
{
    QCOMPARE(QCoreApplication::organizationName(), QString("Halvorn"));
    QCOMPARE(QCoreApplication::applicationName(), QString("KORVEX Viewer"));
    QCOMPARE(QCoreApplication::applicationVersion(), QString("2.0.0"));
    // Code that opens the settings without naming them reaches the same store.
    QCOMPARE(QSettings().fileName(), settings_file());
    QVERIFY(settings_file().endsWith("/Halvorn/KORVEX Viewer.conf"));
    // The window icon comes from the program's resources, whatever the working folder.
    QVERIFY(!QApplication::windowIcon().isNull());
    MainWindow window;
    QVERIFY(!window.windowIcon().isNull());
}

void Test_first_start::no_box_at_start_without_a_maintenance_tool()
{
    QCOMPARE(Updates::installed_tool_path(), QString());
    Modal_box_answerer answerer;
    MainWindow window;
    QVERIFY(!window.findChild<QAction *>("actionAutomatic_Updates_Enabled")->isChecked());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, Event_wait::ms));
    // Past the second paint, where the start-up check runs.
    for (int i = 0; i < 3; ++i)
        window.repaint();
    QTest::qWait(200);
    QVERIFY(answerer.boxes.isEmpty());
    QVERIFY(window.findChildren<QThread *>().isEmpty());
    // Starting writes nothing.
    QVERIFY(!QFile::exists(settings_file()));
}

void Test_first_start::automatic_updates_default_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("tool_installed");
    QTest::addColumn<bool>("enabled");
    // clang-format off
    QTest::newRow("nothing stored, tool installed") << QVariant() << true << true;
    QTest::newRow("nothing stored, no tool") << QVariant() << false << false;
    QTest::newRow("stored true, no tool") << QVariant(true) << false << true;
    QTest::newRow("stored false, tool installed") << QVariant(false) << true << false;
    // clang-format on
}

void Test_first_start::automatic_updates_default()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, tool_installed);
    QFETCH(bool, enabled);
    if (stored.isValid())
        Viewer_settings().set_automatic_updates_enabled(stored.toBool());
    QCOMPARE(Viewer_settings().automatic_updates_enabled(tool_installed), enabled);
}

void Test_first_start::manual_check_still_reports_the_missing_tool()
{
    Modal_box_answerer answerer;
    Window_fixture window;
    QVERIFY(window.exposed());
    auto *automatic = window.findChild<QAction *>("actionAutomatic_Updates_Enabled");
    auto *check = window.findChild<QAction *>("actionCheck_for_Updates");
    // Automatic checks start off without a tool; a check asked for runs all the same.
    QVERIFY(!automatic->isChecked());
    QVERIFY(check->isEnabled());
    check->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(answerer.boxes.size(), 1, Event_wait::ms);
    QCOMPARE(answerer.boxes[0].title, QString("Updates"));
    QVERIFY(answerer.boxes[0].text.startsWith("Cannot start maintancetool , please reinstall"));
    automatic->trigger();
    QVERIFY(check->isEnabled());
    check->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(answerer.boxes.size(), 2, Event_wait::ms);
}

void Test_first_start::save_folder_is_remembered()
{
    QTemporaryDir folder;
    Save_folder::remember(folder.filePath("trace.txt"));
    QCOMPARE(Save_folder::start_path("plot.png"), folder.filePath("plot.png"));
    // A cancelled dialog changes nothing.
    Save_folder::remember(QString());
    QCOMPARE(Save_folder::start_path("plot.png"), folder.filePath("plot.png"));
    // The plot's Save dialog opens there.
    Window_fixture window;
    QVERIFY(window.exposed());
    auto *plot = window.findChild<Plot_interaction *>();
    QVERIFY(plot);
    QCOMPARE(save_dialog_folder([plot] { plot->save_image(); }), folder.path());
}

void Test_first_start::save_dialog_never_starts_in_the_working_folder()
{
    // The working folder of an installed program: the read-only install folder.
    QTemporaryDir install;
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(install.path()));
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString expected = QFileInfo(documents).isDir() ? documents : QDir::homePath();

    Window_fixture window;
    QVERIFY(window.exposed());
    auto *plot = window.findChild<Plot_interaction *>();
    const QString shown = save_dialog_folder([plot] { plot->save_image(); });
    QDir::setCurrent(before);
    QCOMPARE(shown, QDir(expected).absolutePath());

    // A remembered folder that has gone is passed over too.
    {
        QTemporaryDir gone;
        Save_folder::remember(gone.filePath("trace.txt"));
    }
    QCOMPARE(QFileInfo(Save_folder::start_path("plot.png")).absolutePath(),
        QDir(expected).absolutePath());
}

int main(int argc, char *argv[])
{
    set_high_dpi_attributes();
    QApplication app(argc, argv);
    set_application_identity();
    Test_first_start test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_first_start.moc"
