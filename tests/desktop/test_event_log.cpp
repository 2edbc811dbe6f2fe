// SPDX-License-Identifier: GPL-3.0-or-later
// The event log: what the operator was told, listed in the window and saved beside the
// recordings; alarms and lost links also reach the desktop's notification service while the
// window is not the active one. The test runs on a session bus of its own, where it registers
// the notification service itself and records the calls it gets.
#include "app/event_log.h"
#include "app/event_log_dock.h"
#include "record/record_settings.h"
#include "tests/app/window_fixture.h"
#include "tests/link/sim_process.h"
#include "tests/support/event_waits.h"
#include "tests/support/modal_box_answerer.h"

#include <QAction>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

using namespace window_driver;

// The org.freedesktop.Notifications service, as far as the viewer calls it.
class Notification_service : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Call
    {
        QString app_name;
        QString summary;
        QString body;
    };
    QList<Call> calls;

public slots:
    uint Notify(const QString &app_name, uint replaces_id, const QString &app_icon,
        const QString &summary, const QString &body, const QStringList &actions,
        const QVariantMap &hints, int expire_timeout)
    {
        Q_UNUSED(replaces_id);
        Q_UNUSED(app_icon);
        Q_UNUSED(actions);
        Q_UNUSED(hints);
        Q_UNUSED(expire_timeout);
        calls.append({app_name, summary, body});
        return uint(calls.size());
    }
};

namespace {
QStringList log_file_lines(const MainWindow &window)
{
    QFile file(window.events_told().file_path());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

bool has_entry(const MainWindow &window, const QString &unit, const QString &text)
{
    for (const Event_log::Entry &entry : window.events_told().entries())
        if (entry.unit.contains(unit) && entry.text.contains(text))
            return true;
    return false;
}
} // namespace

class Test_event_log : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { forget_remembered_rows(); }
    void messages_told_are_listed_copyable_and_saved();
    void links_alarms_and_recordings_are_logged_and_notified();
    void a_log_path_that_is_no_plain_file_is_told();

private:
    QDBusConnection service_bus {QString()};
    Notification_service service;
};

void Test_event_log::initTestCase()
{
    switch_off_update_checks();
    Record_settings::set_enabled(true);
    QDir(Record_settings::folder()).removeRecursively();
    // A connection of its own, so that the viewer's calls go over the bus like any other's.
    service_bus
        = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("service"));
    QVERIFY2(service_bus.isConnected(), "the test runs on a session bus of its own");
    QVERIFY(service_bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
        QDBusConnection::ExportAllSlots));
    QVERIFY(service_bus.registerService(QStringLiteral("org.freedesktop.Notifications")));
}

void Test_event_log::messages_told_are_listed_copyable_and_saved()
{
    Window_fixture window;
    QVERIFY(window.exposed());
    window.statusBar()->showMessage(QStringLiteral("A message\tin the status bar"), 10);
    QCOMPARE(add_row(window, {false, QStringLiteral("127.0.65.9")}), 0);
    {
        Modal_box_answerer answerer;
        button(window, 0, Column::setup)->click();
        QCOMPARE(answerer.boxes.size(), 1);
    }
    // The status bar forgets its message; the log does not.
    QTRY_VERIFY_WITH_TIMEOUT(window.statusBar()->currentMessage().isEmpty(), Event_wait::ms);
    QVERIFY(has_entry(window, {}, "A message\tin the status bar"));
    QVERIFY(has_entry(window, {}, "Connection Error: Connect to KORVEX first"));

    auto *dock = window.findChild<Event_log_dock *>();
    QVERIFY(dock);
    auto *show = window.findChild<QAction *>(QStringLiteral("actionEvent_Log"));
    QVERIFY(show && !dock->isVisible());
    show->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(dock->isVisible(), Event_wait::ms);
    QVERIFY(dock->view()->toPlainText().contains("Connection Error: Connect to KORVEX first"));
    dock->view()->selectAll();
    dock->view()->copy();
    QVERIFY(QGuiApplication::clipboard()->text().contains("A message"));

    // Beside the recordings, one line per message, in a form of its own whatever the language:
    // UTC time, unit, text, with tabs only between the fields.
    QCOMPARE(QFileInfo(window.events_told().file_path()).absolutePath(),
        QFileInfo(Record_settings::folder()).absoluteFilePath());
    const QStringList lines = log_file_lines(window);
    bool found = false;
    for (const QString &line : lines) {
        const QStringList fields = line.split('\t');
        QCOMPARE(fields.size(), 3);
        const QDateTime time = QDateTime::fromString(fields[0], Qt::ISODateWithMs);
        QVERIFY2(time.isValid() && time.offsetFromUtc() == 0, qPrintable(fields[0]));
        found = found || fields[2] == "A message in the status bar";
    }
    QVERIFY2(found, qPrintable(lines.join('\n')));
}

void Test_event_log::links_alarms_and_recordings_are_logged_and_notified()
{
    Sim_process sim;
    QVERIFY(sim.start({"--control", "--alarm-on", "--port", "0", "--first-address", "127.0.65.1"}));
    service.calls.clear();
    Window_fixture window;
    QVERIFY(window.exposed());
    // No window manager hands this window the focus: it stands for one the operator left.
    QVERIFY(!window.isActiveWindow());
    QCOMPARE(window.add_connected(sim, 0), 0);
    const QString address = sim.units[0].address;

    QTRY_VERIFY_WITH_TIMEOUT(has_entry(window, address, "Alarm"), Event_wait::ms);
    QTRY_VERIFY_WITH_TIMEOUT(!service.calls.isEmpty(), Event_wait::ms);
    QCOMPARE(service.calls.first().app_name, QString("KORVEX Viewer"));
    QCOMPARE(service.calls.first().summary, QString("Alarm"));
    QVERIFY(service.calls.first().body.contains(address));

    button(window, 0, Column::acquisition)->click();
    QTRY_VERIFY_WITH_TIMEOUT(has_entry(window, address, "Recording started"), Event_wait::ms);
    button(window, 0, Column::acquisition)->click();
    QTRY_VERIFY_WITH_TIMEOUT(has_entry(window, address, "Recording ended"), Event_wait::ms);

    const int before = service.calls.size();
    QVERIFY(sim.order("0 close"));
    QTRY_VERIFY_WITH_TIMEOUT(has_entry(window, address, "Link lost"), Event_wait::ms);
    QTRY_VERIFY_WITH_TIMEOUT(service.calls.size() > before, Event_wait::ms);
    QCOMPARE(service.calls.last().summary, QString("Link lost"));
    QVERIFY(service.calls.last().body.contains(address));
    // The row reaches the unit again by itself.
    QTRY_VERIFY_WITH_TIMEOUT(has_entry(window, address, "Link restored"), Event_wait::ms);
    const QStringList lines = log_file_lines(window);
    QVERIFY(std::any_of(lines.begin(), lines.end(), [&](const QString &line) {
        return line.section('\t', 1, 1).contains(address)
            && line.section('\t', 2) == "Link restored";
    }));
}

void Test_event_log::a_log_path_that_is_no_plain_file_is_told()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("events.log"));
    Event_log log(dir.filePath("events.log"));
    log.add({}, QStringLiteral("first"));
    QVERIFY(!log.file_failure().isEmpty());
    // Kept for the session all the same.
    QCOMPARE(log.entries().size(), 1);
    QWidget window;
    Event_log_dock dock(log, &window);
    log.add({}, QStringLiteral("second"));
    QVERIFY(dock.view()->toPlainText().contains("cannot be saved"));
}

QTEST_MAIN(Test_event_log)
#include "test_event_log.moc"
