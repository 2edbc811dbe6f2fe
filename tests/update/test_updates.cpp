// SPDX-License-Identifier: GPL-3.0-or-later
#include "update/updates.h"

#include "tests/support/modal_box_answerer.h"

#include "tests/support/event_waits.h"
#include <QFile>
#include <QTemporaryDir>

#include <QWidget>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

// Drives the update checker through a stand-in maintenance tool: a shell
// script that behaves like the real tool in one particular way.
class Test_updates : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void tool_has_the_platforms_name();
    void check_outcomes_data();
    void check_outcomes();
    void missing_tool_is_reported_also_at_startup_data();
    void missing_tool_is_reported_also_at_startup();
    void disabled_checks_do_nothing();
    void tools_others_could_plant_are_not_run_data();
    void tools_others_could_plant_are_not_run();
    // Last: the program's quit after the updater has started ends every later modal box at once.
    void accepting_an_update_starts_the_updater();

private:
    QString write_tool(const QString &script_body);
    void run_check(Updates &updates, bool at_startup);
    bool updater_started() const { return QFile::exists(marker_path()); }
    // The script written by write_tool creates this file when it is started with --updater, and
    // its existence is the sign that the updater ran.
    QString marker_path() const { return dir->filePath("updater-started"); }

    QScopedPointer<QTemporaryDir> dir;
    // Handed to each Updates object as its parent window. As a widget member it needs the
    // application to exist before the test object does.
    QWidget window;
};

void Test_updates::initTestCase()
{
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, Event_wait::ms));
}

void Test_updates::init()
{
    dir.reset(new QTemporaryDir);
    QVERIFY(dir->isValid());
}

QString Test_updates::write_tool(const QString &script_body)
{
    const QString path = dir->filePath("maintenancetool");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write("#!/bin/sh\n");
    file.write(QStringLiteral("if [ \"$1\" = \"--updater\" ]; then touch '%1'; exit 0; fi\n")
                   .arg(marker_path())
                   .toUtf8());
    file.write(script_body.toUtf8());
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Starts a check and waits until its worker has reported and gone.
void Test_updates::run_check(Updates &updates, bool at_startup)
{
    updates.checkUpdates(true, at_startup);
    QTRY_VERIFY_WITH_TIMEOUT(updates.findChildren<QThread *>().isEmpty(), 15000);
    QTest::qWait(50); // lets a box opened by the result be found and answered
}

void Test_updates::check_outcomes_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<bool>("at_startup");
    QTest::addColumn<QString>("expected_text"); // empty: no box at all
    QTest::addColumn<QMessageBox::Icon>("icon");

    const QString no_updates = "echo '<nothing/>'\n";
    const QString updates = "echo 'x<updates><update version=\"2.0.1\"/></updates>'\n";
    // clang-format off
    QTest::newRow("no updates, manual") << no_updates << false << "No updates available." << QMessageBox::Information;
    QTest::newRow("no updates, start-up") << no_updates << true << "" << QMessageBox::NoIcon;
    QTest::newRow("silent tool, manual") << "exit 0\n" << false << "No updates available." << QMessageBox::Information;
    QTest::newRow("non-zero exit is an ordinary answer")
        << "echo '<updates>'; exit 3\n" << false
        << "There are updates, would you like to upgrade (the application will be closed)?" << QMessageBox::Information;
    QTest::newRow("updates, manual")
        << updates << false << "There are updates, would you like to upgrade (the application will be closed)?"
        << QMessageBox::Information;
    QTest::newRow("updates, start-up")
        << updates << true << "There are updates, would you like to upgrade (the application will be closed)?"
        << QMessageBox::Information;
    QTest::newRow("only text before a NUL byte counts")
        << "printf 'none\\000<updates>'\n" << false << "No updates available." << QMessageBox::Information;
    QTest::newRow("tool times out, start-up")
        << "sleep 20\n" << true << "Error calling maintenancetool %1.  Timeout." << QMessageBox::Critical;
    QTest::newRow("tool crashes")
        << "kill -SEGV $$\n" << false
        << "Error calling maintenancetool %1.  The process crashed some time after starting " "successfully."
        << QMessageBox::Critical;
    // clang-format on
}

void Test_updates::check_outcomes()
{
    QFETCH(QString, tool);
    QFETCH(bool, at_startup);
    QFETCH(QString, expected_text);
    QFETCH(QMessageBox::Icon, icon);

    Updates updates(&window);
    updates.set_tool_path(write_tool(tool));
    updates.set_check_timeout(500);
    Modal_box_answerer answerer(QMessageBox::No);
    run_check(updates, at_startup);

    if (expected_text.isEmpty()) {
        QVERIFY(answerer.boxes.isEmpty());
        return;
    }
    QCOMPARE(answerer.boxes.size(), 1);
    const auto box = answerer.boxes.first();
    QCOMPARE(box.title, QString("Updates"));
    if (expected_text.contains("%1"))
        expected_text = expected_text.arg(updates.tool_path_in_use());
    QCOMPARE(box.text, expected_text);
    QCOMPARE(box.icon, icon);
    if (box.text.startsWith("There are updates")) {
        QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.default_button, QMessageBox::No);
    }
    QVERIFY(!updater_started());
}

void Test_updates::missing_tool_is_reported_also_at_startup_data()
{
    QTest::addColumn<bool>("at_startup");
    // clang-format off
    QTest::newRow("manual") << false;
    QTest::newRow("start-up") << true;
    // clang-format on
}

void Test_updates::missing_tool_is_reported_also_at_startup()
{
    QFETCH(bool, at_startup);
    Updates updates(&window);
    // The test program's folder has no maintenance tool beside it.
    QCOMPARE(updates.tool_path_in_use(), QString());

    Modal_box_answerer answerer;
    updates.checkUpdates(true, at_startup);
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes[0].title, QString("Updates"));
    QCOMPARE(answerer.boxes[0].icon, QMessageBox::Critical);
    QVERIFY(answerer.boxes[0].text.startsWith(
        "Cannot start maintancetool , please reinstall the application with ONLINE or OFFLINE "
        "installer from <a href="));
    QVERIFY(answerer.boxes[0].text.endsWith(
        ">Halvorn repository</a> and if the issue persists contact the support."));
}

void Test_updates::disabled_checks_do_nothing()
{
    Updates updates(&window);
    updates.set_tool_path(write_tool("echo '<updates>'\n"));
    Modal_box_answerer answerer;
    updates.checkUpdates(false, false);
    updates.checkUpdates(false, true);
    QVERIFY(updates.findChildren<QThread *>().isEmpty());
    QTest::qWait(50);
    QVERIFY(answerer.boxes.isEmpty());
}

void Test_updates::accepting_an_update_starts_the_updater()
{
    Updates updates(&window);
    updates.set_tool_path(write_tool("echo '<updates>'\n"));
    Modal_box_answerer answerer(QMessageBox::Yes);
    run_check(updates, false);
    QCOMPARE(answerer.boxes.size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(updater_started(), Event_wait::ms);
}

void Test_updates::tools_others_could_plant_are_not_run_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("reason");
    // clang-format off
    QTest::newRow("folder everyone may write") << "folder 1777" << "its folder %2 may be changed by other users";
    QTest::newRow("tool its group may write") << "tool 0775" << "the tool %1 may be changed by other users";
    QTest::newRow("tool of another user") << "tool owner" << "the tool %1 belongs to another user";
    QTest::newRow("folder of another user") << "folder owner" << "its folder %2 belongs to another user";
    // clang-format on
}

// A program unpacked below a folder that everyone may write, such as the system's temporary
// folder, found there a tool any local user could have placed.
void Test_updates::tools_others_could_plant_are_not_run()
{
    QFETCH(QString, change);
    QFETCH(QString, reason);
    const QString ran = dir->filePath("tool-ran");
    const QString tool = write_tool(QStringLiteral("touch '%1'\necho '<updates>'\n").arg(ran));
    const QByteArray changed = QFile::encodeName(change.startsWith("tool") ? tool : dir->path());
    if (change.endsWith("owner")) {
        if (::geteuid() != 0)
            QSKIP("giving a file away needs root");
        QVERIFY(::chown(changed.constData(), 65534, 65534) == 0);
    } else {
        QVERIFY(::chmod(changed.constData(), change.right(4).toUInt(nullptr, 8)) == 0);
    }
    Updates updates(&window);
    updates.set_tool_path(tool);
    Modal_box_answerer answerer(QMessageBox::Yes);
    run_check(updates, false);
    run_check(updates, true);
    QCOMPARE(answerer.boxes.size(), 2);
    for (const auto &box : answerer.boxes) {
        QCOMPARE(box.title, QString("Updates"));
        QCOMPARE(box.text,
            "The maintenance tool is not run: "
                + QString(reason).replace("%1", tool).replace("%2", dir->path())
                + ", so anyone could have put it there. Reinstall the application in a folder "
                  "of your own.");
    }
    QVERIFY(!QFile::exists(ran));
    QVERIFY(!updater_started());
}

// The installer leaves "maintenancetool.exe" on Windows and "maintenancetool" elsewhere.
void Test_updates::tool_has_the_platforms_name()
{
#ifdef Q_OS_WIN
    QCOMPARE(Updates::maintenance_tool_file_name(), QString("maintenancetool.exe"));
#else
    QCOMPARE(Updates::maintenance_tool_file_name(), QString("maintenancetool"));
#endif
}

QTEST_MAIN(Test_updates)
#include "test_updates.moc"
