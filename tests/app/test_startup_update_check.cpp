// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/main_window.h"
#include "settings/viewer_settings.h"
#include "update/updates.h"

#include "tests/support/modal_box_answerer.h"

#include "tests/support/event_waits.h"
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The start-up check happens once per process, so it has a test program of
// its own. A stand-in maintenance tool logs every call it gets.
class Test_startup_update_check : public QObject
{
    Q_OBJECT

private slots:
    void runs_once_at_the_second_paint_event();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Filters see an event before the window handles it.
        if (event->type() == QEvent::Paint && watched == window) {
            ++paints;
            if (paints <= 2 && tool_calls() > 0)
                early_check = true;
        }
        return false;
    }

private:
    int tool_calls() const
    {
        QFile log(log_path);
        if (!log.open(QIODevice::ReadOnly))
            return 0;
        return log.readAll().count('\n');
    }

    MainWindow *window = nullptr;
    QString log_path;
    int paints = 0;
    bool early_check = false;
};

void Test_startup_update_check::runs_once_at_the_second_paint_event()
{
    QTemporaryDir dir;
    log_path = dir.filePath("calls.log");
    const QString tool_path = dir.filePath("maintenancetool");
    QFile tool(tool_path);
    QVERIFY(tool.open(QIODevice::WriteOnly));
    tool.write(
        QStringLiteral("#!/bin/sh\necho \"$@\" >> '%1'\necho '<none/>'\n").arg(log_path).toUtf8());
    tool.close();
    tool.setPermissions(QFile::ReadOwner | QFile::ExeOwner);

    // The tool is put in place after the window has looked beside the program, so the
    // setting is stored as an operator of such an installation would have it.
    Viewer_settings().set_automatic_updates_enabled(true);
    Modal_box_answerer answerer;
    MainWindow main_window;
    window = &main_window;
    main_window.findChild<Updates *>()->set_tool_path(tool_path);
    main_window.installEventFilter(this);
    main_window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main_window, Event_wait::ms));

    QTRY_VERIFY_WITH_TIMEOUT(paints >= 2, Event_wait::ms);
    QTRY_COMPARE_WITH_TIMEOUT(tool_calls(), 1, Event_wait::ms);
    QVERIFY(!early_check);

    for (int i = 0; i < 5; ++i)
        main_window.repaint();
    QTRY_VERIFY_WITH_TIMEOUT(paints >= 7, Event_wait::ms);
    QTest::qWait(200);
    QCOMPARE(tool_calls(), 1);
    QVERIFY(main_window.findChildren<QThread *>().isEmpty());
    // No updates at start-up: nothing is shown.
    QVERIFY(answerer.boxes.isEmpty());

    QFile log(log_path);
    QVERIFY(log.open(QIODevice::ReadOnly));
    QCOMPARE(log.readAll(), QByteArray("--checkupdates\n"));
}

QTEST_MAIN(Test_startup_update_check)
#include "test_startup_update_check.moc"
