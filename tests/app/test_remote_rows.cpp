// SPDX-License-Identifier: GPL-3.0-or-later
// Rows of units that a real korvex-node serves through a real broker, in real main windows:
// two viewers on one unit, a login that may only watch, the node and the broker going away and
// coming back. The unit is the simulator.
#include "tests/app/window_driver.h"

#include "tests/link/sim_process.h"
#include "tests/plot/plot_events.h"
#include "tests/plot/save_dialog_answerer.h"
#include "tests/support/event_waits.h"
#include "tests/support/modal_box_answerer.h"
#include "tests/support/node_fixture.h"

#include "app/recording_control.h"
#include "dialogs/dialog_status.h"
#include "dialogs/monitor.h"
#include "link/dcct_thread.h"
#include "link/link_address.h"
#include "plot/recording_opener.h"
#include "secrets/login_store.h"

#include <QAction>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QRadioButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>
#include <qcustomplot.h>

#include <memory>

using namespace window_driver;

namespace {

// A broker with the example's logins and rights, one simulated unit and a node serving it.
struct Site
{
    QTemporaryDir dir;
    Broker_process broker;
    Sim_process sim;
    std::unique_ptr<Node_process> node = std::make_unique<Node_process>(dir.path());

    bool start()
    {
        const QString passwords = broker.path(QStringLiteral("passwords"));
        for (const QStringList &login : {QStringList {"-c", passwords, "node", "node-secret"},
                 QStringList {passwords, "operator", "operator-secret"},
                 QStringList {passwords, "watcher", "watcher-secret"}})
            if (QProcess::execute(QStringLiteral("mosquitto_passwd"), QStringList {"-b"} + login)
                != 0)
                return false;
        if (!QFile::copy(QStringLiteral(KORVEX_SOURCE_DIR "/node/examples/acl"),
                broker.path(QStringLiteral("acl"))))
            return false;
        broker.add_configuration(QStringLiteral("password_file %1\nacl_file %2\n")
                                     .arg(passwords, broker.path(QStringLiteral("acl"))));
        QFile credentials(dir.filePath(QStringLiteral("credentials")));
        if (!credentials.open(QIODevice::WriteOnly)
            || credentials.write("username = node\npassword = node-secret\n") < 0)
            return false;
        credentials.close();
        // Up once the node carries out a command on its unit: a rate that a window draws at
        // ease.
        return broker.start() && sim.start({"--units", "1", "--port", "0", "--control"})
            && node->start(configuration())
            && QTest::qWaitFor(
                [this] {
                    return command(R"({"action":"set","name":"set_frequency","value":"1000"})");
                },
                Event_wait::ms);
    }

    QString configuration() const
    {
        return QStringLiteral("node_name = test\nbroker_port = %1\nrecording_folder = %2\n"
                              "broker_credentials_file = %3\nreconnect_first_ms = 200\n"
                              "reconnect_longest_ms = 2000\nstatus_interval_s = 2\n"
                              "unit = %4\n")
            .arg(broker.port())
            .arg(recordings(), dir.filePath(QStringLiteral("credentials")), level());
    }

    QString level() const { return sim.units[0].address + QLatin1Char(':') + sim.units[0].port; }
    QString recordings() const { return dir.filePath(QStringLiteral("recordings")); }

    Link_address unit(const QString &user) const
    {
        Broker_endpoint endpoint;
        endpoint.host = QStringLiteral("127.0.0.1");
        endpoint.port = broker.port();
        endpoint.username = user;
        return Link_address::broker(endpoint, QStringLiteral("korvex/test"), level());
    }

    // A command to the unit as an operator sends it; true when the node carried it out.
    bool command(const QByteArray &payload) const
    {
        const Command_answer answer
            = send_command(broker.port(), QStringLiteral("korvex/test/%1/command").arg(level()),
                payload, {"operator", "operator-secret"});
        return QJsonDocument::fromJson(answer.text.toUtf8())
                   .object()
                   .value(QLatin1String("result"))
                   .toString()
            == QLatin1String("done");
    }
};

QCPGraph *current_graph(MainWindow &window, int row)
{
    return window.findChild<QCustomPlot *>(QStringLiteral("customPlot"))->graph(4 * row);
}

QString status_bar_text(MainWindow &window)
{
    return window.findChild<QStatusBar *>()->currentMessage();
}

bool named(MainWindow &window, int row)
{
    const QString name = cell_text(window, row, Column::name);
    return !name.isEmpty() && name != QLatin1String("-");
}

// The longest step between two points of the trace, in seconds.
double widest_step(const QCPGraph *graph)
{
    double widest = 0.0;
    const auto points = graph->data();
    for (auto point = points->constBegin() + 1; point < points->constEnd(); ++point)
        widest = qMax(widest, point->key - (point - 1)->key);
    return widest;
}

// The trace's values as an export and the monitor write them.
QStringList drawn_values(const QCPGraph *graph)
{
    QStringList values;
    const auto points = graph->data();
    for (auto point = points->constBegin(); point != points->constEnd(); ++point)
        values << QString::number(point->value, 'g', 6);
    return values;
}

} // namespace

class Test_remote_rows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void two_viewers_plot_every_sample_of_one_acquisition();
    void a_watcher_sees_the_controls_greyed_and_a_forced_command_refused();
    void the_node_gone_and_back_continues_the_trace();
    void the_broker_gone_and_back_continues_the_trace();
    void a_remote_row_comes_back_at_the_next_start_with_its_login();
    void recording_here_is_switched_on_per_viewer();
    void monitor_and_status_windows_follow_the_remote_unit();
    void a_remote_trace_is_exported_and_its_recording_opened();
};

void Test_remote_rows::initTestCase()
{
    switch_off_update_checks();
}

void Test_remote_rows::init()
{
    QSettings store(QStringLiteral("Halvorn"), QStringLiteral("KORVEX Viewer"));
    store.remove(QStringLiteral("unitRows"));
    store.remove(QStringLiteral("connectUnitsAtStart"));
    store.remove(QStringLiteral("reconnectLostLinks"));
    store.setValue(QStringLiteral("reconnectFirstDelayMs"), 50);
    store.setValue(QStringLiteral("reconnectLongestDelayMs"), 400);
}

void Test_remote_rows::two_viewers_plot_every_sample_of_one_acquisition()
{
    // A box that would hold the test up is answered, and the test then fails on it.
    Modal_box_answerer modal_boxes;
    Site site;
    QVERIFY(site.start());
    MainWindow first;
    MainWindow second;
    first.show();
    second.show();
    for (MainWindow *window : {&first, &second}) {
        window->add_remote_units({site.unit(QStringLiteral("operator"))}, "operator-secret");
        QCOMPARE(window->row_count(), 1);
        QCOMPARE(button(*window, 0, Column::address)->text(), site.level() + " @ test");
        QVERIFY(connect_row(*window, 0));
        // Model, name and status faces come from the node's retained status.
        QTRY_VERIFY_WITH_TIMEOUT(named(*window, 0), Event_wait::ms);
        QVERIFY(!cell_text(*window, 0, Column::model).isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(
            button(*window, 0, Column::status)->text() != QLatin1String("Status"), Event_wait::ms);
        QVERIFY(button(*window, 0, Column::acquisition)->isEnabled());
    }
    QVERIFY(modal_boxes.boxes.isEmpty());

    const int viewer_files = recording_files(first.recording_control()->folder()).size();
    button(first, 0, Column::acquisition)->click();
    // Each viewer shows what the node confirmed: the one that asked and the one that watched.
    for (MainWindow *window : {&first, &second})
        QTRY_COMPARE_WITH_TIMEOUT(
            button(*window, 0, Column::acquisition)->text(), QString("STOP ACQ"), Event_wait::ms);
    QTRY_VERIFY_WITH_TIMEOUT(current_graph(second, 0)->data()->size() > 2000, Event_wait::ms);
    button(first, 0, Column::acquisition)->click();
    for (MainWindow *window : {&first, &second})
        QTRY_COMPARE_WITH_TIMEOUT(
            button(*window, 0, Column::acquisition)->text(), QString("Acquire"), Event_wait::ms);

    // Both drew every sample the node recorded, at the same times.
    QStringList files;
    QTRY_COMPARE_WITH_TIMEOUT(
        (files = recording_files(site.recordings())).size(), 1, Event_wait::ms);
    // The node's file is whole once its last batch is written, and the viewers have drawn the
    // last batch once it has come.
    auto drawn_as_recorded = [&](MainWindow &window) {
        return read_recording(files.first()).counter.size()
            == current_graph(window, 0)->data()->size();
    };
    QTRY_VERIFY_WITH_TIMEOUT(drawn_as_recorded(first), Event_wait::ms);
    QTRY_VERIFY_WITH_TIMEOUT(drawn_as_recorded(second), Event_wait::ms);
    QCOMPARE(current_graph(first, 0)->data()->constBegin()->key,
        current_graph(second, 0)->data()->constBegin()->key);
    QCOMPARE((current_graph(first, 0)->data()->constEnd() - 1)->key,
        (current_graph(second, 0)->data()->constEnd() - 1)->key);
    // The viewers record nothing of a remote unit unless asked: its node does.
    const auto *record_here
        = first.findChild<QAction *>(QStringLiteral("actionRecord_Remote_Units_Here"));
    QVERIFY(record_here && !record_here->isChecked());
    QCOMPARE(recording_files(first.recording_control()->folder()).size(), viewer_files);
    QVERIFY(modal_boxes.boxes.isEmpty());
}

void Test_remote_rows::a_watcher_sees_the_controls_greyed_and_a_forced_command_refused()
{
    // A box that would hold the test up is answered, and the test then fails on it.
    Modal_box_answerer modal_boxes;
    Site site;
    QVERIFY(site.start());
    MainWindow window;
    window.show();
    window.add_remote_units({site.unit(QStringLiteral("watcher"))}, "watcher-secret");
    QVERIFY2(connect_row(window, 0),
        qPrintable(modal_boxes.boxes.isEmpty() ? button(window, 0, Column::connect)->text()
                                               : modal_boxes.boxes.first().text));
    QTRY_VERIFY_WITH_TIMEOUT(named(window, 0), Event_wait::ms);
    QPushButton *acquire = button(window, 0, Column::acquisition);
    QPushButton *setup = button(window, 0, Column::setup);
    QTRY_VERIFY_WITH_TIMEOUT(!acquire->isEnabled(), Event_wait::ms);
    QVERIFY(!setup->isEnabled());
    QVERIFY(acquire->toolTip().contains("only watch"));
    QVERIFY(setup->toolTip().contains("only watch"));
    // Monitor and status stay on offer.
    QVERIFY(button(window, 0, Column::monitor)->isEnabled());
    QVERIFY(button(window, 0, Column::status)->isEnabled());

    // Forced all the same, the broker does not let it through, and a box says so.
    acquire->setEnabled(true);
    acquire->click();
    QTRY_VERIFY_WITH_TIMEOUT(!open_boxes(window).isEmpty(), Event_wait::ms);
    const QMessageBox *box = open_boxes(window).first();
    QCOMPARE(box->windowTitle(), QString("Command Refused"));
    QVERIFY2(box->text().contains(cell_text(window, 0, Column::name)), qPrintable(box->text()));
    QVERIFY2(box->text().contains("the node test"), qPrintable(box->text()));
    QTRY_COMPARE_WITH_TIMEOUT(acquire->text(), QString("Acquire"), Event_wait::ms);
    QVERIFY(!window.dcct_threads().first()->snapshot().acquiring);
    QVERIFY(!site.node->log_has(QStringLiteral("command acquire")));
    // The refusal is the only box: no second one for the same command.
    QVERIFY(modal_boxes.boxes.isEmpty());
}

void Test_remote_rows::the_node_gone_and_back_continues_the_trace()
{
    // A box that would hold the test up is answered, and the test then fails on it.
    Modal_box_answerer modal_boxes;
    Site site;
    QVERIFY(site.start());
    MainWindow window;
    window.show();
    window.add_remote_units({site.unit(QStringLiteral("operator"))}, "operator-secret");
    QVERIFY(connect_row(window, 0));
    QTRY_VERIFY_WITH_TIMEOUT(named(window, 0), Event_wait::ms);
    const QString name = cell_text(window, 0, Column::name);
    button(window, 0, Column::acquisition)->click();
    QTRY_COMPARE_WITH_TIMEOUT(
        button(window, 0, Column::acquisition)->text(), QString("STOP ACQ"), Event_wait::ms);
    QCPGraph *current = current_graph(window, 0);
    QTRY_VERIFY_WITH_TIMEOUT(current->data()->size() > 200, Event_wait::ms);

    site.node->kill();
    QTRY_COMPARE_WITH_TIMEOUT(open_boxes(window).size(), 1, Event_wait::ms);
    QVERIFY2(open_boxes(window).first()->text().endsWith(": The node is offline"),
        qPrintable(open_boxes(window).first()->text()));
    QVERIFY(open_boxes(window).first()->text().startsWith(name));
    QTRY_COMPARE_WITH_TIMEOUT(
        button(window, 0, Column::status)->text(), QString("Reconnecting"), Event_wait::ms);
    QCOMPARE(button(window, 0, Column::connect)->text(), QString("Disconnect"));
    QCOMPARE(button(window, 0, Column::acquisition)->text(), QString("STOP ACQ"));
    QTRY_VERIFY_WITH_TIMEOUT(
        button(window, 0, Column::status)->toolTip().contains("(attempt 2)"), Event_wait::ms);
    const int before_loss = current->data()->size();
    const double first_key = current->data()->constBegin()->key;
    QTest::qWait(1000); // an outage long enough to show as a gap in the trace

    QVERIFY(site.node->start(site.configuration()));
    QTRY_VERIFY_WITH_TIMEOUT(status_bar_text(window).endsWith("link restored"), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(
        button(window, 0, Column::acquisition)->text(), QString("STOP ACQ"), Event_wait::ms);
    QVERIFY(button(window, 0, Column::status)->text() != QLatin1String("Reconnecting"));
    QCOMPARE(button(window, 0, Column::connect)->text(), QString("Disconnect"));
    QTRY_VERIFY_WITH_TIMEOUT(current->data()->size() > before_loss + 200, Event_wait::ms);
    // The same trace goes on after a gap.
    QCOMPARE(current->data()->constBegin()->key, first_key);
    QVERIFY(widest_step(current) > 0.5);
    button(window, 0, Column::acquisition)->click();
    QTRY_COMPARE_WITH_TIMEOUT(
        button(window, 0, Column::acquisition)->text(), QString("Acquire"), Event_wait::ms);
    QVERIFY(modal_boxes.boxes.isEmpty());
}

void Test_remote_rows::the_broker_gone_and_back_continues_the_trace()
{
    // A box that would hold the test up is answered, and the test then fails on it.
    Modal_box_answerer modal_boxes;
    Site site;
    QVERIFY(site.start());
    MainWindow window;
    window.show();
    window.add_remote_units({site.unit(QStringLiteral("operator"))}, "operator-secret");
    QVERIFY(connect_row(window, 0));
    QTRY_VERIFY_WITH_TIMEOUT(named(window, 0), Event_wait::ms);
    button(window, 0, Column::acquisition)->click();
    QTRY_COMPARE_WITH_TIMEOUT(
        button(window, 0, Column::acquisition)->text(), QString("STOP ACQ"), Event_wait::ms);
    QCPGraph *current = current_graph(window, 0);
    QTRY_VERIFY_WITH_TIMEOUT(current->data()->size() > 200, Event_wait::ms);

    site.broker.kill();
    QTRY_COMPARE_WITH_TIMEOUT(open_boxes(window).size(), 1, Event_wait::ms);
    QVERIFY2(open_boxes(window).first()->text().endsWith(": The broker is unreachable"),
        qPrintable(open_boxes(window).first()->text()));
    QTRY_COMPARE_WITH_TIMEOUT(
        button(window, 0, Column::status)->text(), QString("Reconnecting"), Event_wait::ms);
    QCOMPARE(button(window, 0, Column::connect)->text(), QString("Disconnect"));
    QTRY_VERIFY_WITH_TIMEOUT(
        button(window, 0, Column::status)->toolTip().contains("(attempt 2)"), Event_wait::ms);
    const int before_loss = current->data()->size();
    QTest::qWait(1000);

    // The broker comes back on its port; the node logs in again and the row follows.
    QVERIFY(site.broker.start());
    QTRY_VERIFY_WITH_TIMEOUT(status_bar_text(window).endsWith("link restored"), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(
        button(window, 0, Column::acquisition)->text(), QString("STOP ACQ"), Event_wait::ms);
    QVERIFY(button(window, 0, Column::status)->text() != QLatin1String("Reconnecting"));
    QTRY_VERIFY_WITH_TIMEOUT(current->data()->size() > before_loss + 200, Event_wait::ms);
    QVERIFY(widest_step(current) > 0.5);
    button(window, 0, Column::acquisition)->click();
    QTRY_COMPARE_WITH_TIMEOUT(
        button(window, 0, Column::acquisition)->text(), QString("Acquire"), Event_wait::ms);
    QVERIFY(modal_boxes.boxes.isEmpty());
}

void Test_remote_rows::a_remote_row_comes_back_at_the_next_start_with_its_login()
{
    Modal_box_answerer modal_boxes;
    Site site;
    QVERIFY(site.start());
    {
        MainWindow window;
        window.add_remote_units({site.unit(QStringLiteral("operator"))}, "operator-secret");
        QCOMPARE(window.row_count(), 1);
        // The login store has kept the password once it says so.
        Login_store logins;
        bool kept = false;
        QObject::connect(&logins, &Login_store::read_finished,
            [&kept](const QString &, bool found, const QString &password, const QString &) {
                kept = found && password == QLatin1String("operator-secret");
            });
        QVERIFY(QTest::qWaitFor(
            [&] {
                logins.read(Login_store::key_of("operator", "127.0.0.1", site.broker.port()));
                return QTest::qWaitFor([&] { return kept; }, 200);
            },
            Event_wait::ms));
    }
    // The password is in the login store, never in the settings file.
    QSettings store(QStringLiteral("Halvorn"), QStringLiteral("KORVEX Viewer"));
    QFile settings_file(store.fileName());
    QVERIFY(settings_file.open(QIODevice::ReadOnly));
    QVERIFY(!settings_file.readAll().contains("operator-secret"));

    MainWindow again;
    again.show();
    QCOMPARE(again.row_count(), 1);
    QCOMPARE(button(again, 0, Column::address)->text(), site.level() + " @ test");
    QVERIFY2(connect_row(again, 0),
        qPrintable(modal_boxes.boxes.isEmpty() ? button(again, 0, Column::connect)->text()
                                               : modal_boxes.boxes.first().text));
    QTRY_VERIFY_WITH_TIMEOUT(named(again, 0), Event_wait::ms);
    QVERIFY(button(again, 0, Column::acquisition)->isEnabled());
    QVERIFY(modal_boxes.boxes.isEmpty());
}

void Test_remote_rows::recording_here_is_switched_on_per_viewer()
{
    Modal_box_answerer modal_boxes;
    Site site;
    QVERIFY(site.start());
    MainWindow window;
    window.show();
    auto *record_here
        = window.findChild<QAction *>(QStringLiteral("actionRecord_Remote_Units_Here"));
    QVERIFY(record_here && !record_here->isChecked());
    record_here->trigger();
    window.add_remote_units({site.unit(QStringLiteral("operator"))}, "operator-secret");
    QVERIFY(connect_row(window, 0));
    const QString folder = window.recording_control()->folder();
    const int before = recording_files(folder).size();
    button(window, 0, Column::acquisition)->click();
    QTRY_COMPARE_WITH_TIMEOUT(
        button(window, 0, Column::acquisition)->text(), QString("STOP ACQ"), Event_wait::ms);
    QTRY_VERIFY_WITH_TIMEOUT(current_graph(window, 0)->data()->size() > 500, Event_wait::ms);
    {
        // Another viewer that quits while the unit acquires neither asks nor stops it: the
        // acquisition is the node's.
        forget_remembered_rows();
        MainWindow other;
        other.show();
        // It records nothing of its own.
        other.findChild<QAction *>(QStringLiteral("actionRecord_Remote_Units_Here"))
            ->setChecked(false);
        other.add_remote_units({site.unit(QStringLiteral("operator"))}, "operator-secret");
        QVERIFY(connect_row(other, 0));
        QTRY_COMPARE_WITH_TIMEOUT(
            button(other, 0, Column::acquisition)->text(), QString("STOP ACQ"), Event_wait::ms);
        QVERIFY(other.close());
    }
    const int drawn_before = current_graph(window, 0)->data()->size();
    QTRY_VERIFY_WITH_TIMEOUT(
        current_graph(window, 0)->data()->size() > drawn_before + 200, Event_wait::ms);
    QCOMPARE(button(window, 0, Column::acquisition)->text(), QString("STOP ACQ"));
    button(window, 0, Column::acquisition)->click();
    QTRY_COMPARE_WITH_TIMEOUT(
        button(window, 0, Column::acquisition)->text(), QString("Acquire"), Event_wait::ms);
    // The viewer's own file, in the same layout as the node's, holds what it drew.
    QTRY_COMPARE_WITH_TIMEOUT(recording_files(folder).size(), before + 1, Event_wait::ms);
    const QString file = recording_files(folder).last();
    QTRY_COMPARE_WITH_TIMEOUT(read_recording(file).counter.size(),
        current_graph(window, 0)->data()->size(), Event_wait::ms);
    record_here->trigger();
    QVERIFY(modal_boxes.boxes.isEmpty());
}

void Test_remote_rows::monitor_and_status_windows_follow_the_remote_unit()
{
    Modal_box_answerer modal_boxes;
    Site site;
    QVERIFY(site.start());
    MainWindow window;
    window.show();
    window.add_remote_units({site.unit(QStringLiteral("operator"))}, "operator-secret");
    QVERIFY(connect_row(window, 0));
    QTRY_VERIFY_WITH_TIMEOUT(named(window, 0), Event_wait::ms);
    const QString name = cell_text(window, 0, Column::name);
    button(window, 0, Column::acquisition)->click();
    QTRY_COMPARE_WITH_TIMEOUT(
        button(window, 0, Column::acquisition)->text(), QString("STOP ACQ"), Event_wait::ms);

    // The monitor shows the unit's readings as its batches come through the broker.
    button(window, 0, Column::monitor)->click();
    auto *monitor = window.findChildren<Monitor *>().value(0);
    QVERIFY(monitor && monitor->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(monitor->windowTitle(), name + " Monitor", Event_wait::ms);
    auto *reading = monitor->findChild<QLabel *>(QStringLiteral("label_current"));
    QSet<QString> readings;
    QVERIFY(QTest::qWaitFor(
        [&] {
            readings.insert(reading->text());
            return readings.size() >= 3;
        },
        Event_wait::ms));

    // The status window speaks for the node's retained status: the unit's name, its flags.
    QProcess retained;
    retained.start(QStringLiteral("mosquitto_sub"),
        {"-p", QString::number(site.broker.port()), "-u", "operator", "-P", "operator-secret", "-C",
            "1", "-t", QStringLiteral("korvex/test/%1/status").arg(site.level())});
    QVERIFY(retained.waitForFinished(Event_wait::ms) && retained.exitCode() == 0);
    const QJsonObject published
        = QJsonDocument::fromJson(retained.readAllStandardOutput()).object();
    QCOMPARE(published.value(QLatin1String("name")).toString(), name);
    QCOMPARE(published.value(QLatin1String("ready")).toBool(), true);
    button(window, 0, Column::status)->click();
    auto *status = window.findChildren<Dialog_status *>().value(0);
    QVERIFY(status && status->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(status->windowTitle(), name + " Status", Event_wait::ms);
    // The simulated unit is ready and free of faults and alarms: no indicator is lit.
    QStringList lit;
    for (const QRadioButton *indicator : status->findChildren<QRadioButton *>())
        if (indicator->isChecked())
            lit << indicator->text();
    QVERIFY2(lit.isEmpty(), qPrintable(lit.join(", ")));
    // No reset while the unit acquires, as for a direct unit.
    QVERIFY(!status->findChild<QPushButton *>(QStringLiteral("pushButton_reset"))->isVisible());

    button(window, 0, Column::acquisition)->click();
    QTRY_COMPARE_WITH_TIMEOUT(
        button(window, 0, Column::acquisition)->text(), QString("Acquire"), Event_wait::ms);
    // The monitor's last reading is the last sample drawn.
    QStringList files;
    QTRY_COMPARE_WITH_TIMEOUT(
        (files = recording_files(site.recordings())).size(), 1, Event_wait::ms);
    QTRY_COMPARE_WITH_TIMEOUT(current_graph(window, 0)->data()->size(),
        read_recording(files.first()).counter.size(), Event_wait::ms);
    QTRY_COMPARE_WITH_TIMEOUT(
        reading->text(), drawn_values(current_graph(window, 0)).last(), Event_wait::ms);
    QVERIFY(modal_boxes.boxes.isEmpty());
}

void Test_remote_rows::a_remote_trace_is_exported_and_its_recording_opened()
{
    Modal_box_answerer modal_boxes;
    Site site;
    QVERIFY(site.start());
    MainWindow window;
    window.show();
    auto *record_here
        = window.findChild<QAction *>(QStringLiteral("actionRecord_Remote_Units_Here"));
    record_here->setChecked(true);
    window.add_remote_units({site.unit(QStringLiteral("operator"))}, "operator-secret");
    QVERIFY(connect_row(window, 0));
    QTRY_VERIFY_WITH_TIMEOUT(named(window, 0), Event_wait::ms);
    const QString folder = window.recording_control()->folder();
    const int before = recording_files(folder).size();
    button(window, 0, Column::acquisition)->click();
    QTRY_COMPARE_WITH_TIMEOUT(
        button(window, 0, Column::acquisition)->text(), QString("STOP ACQ"), Event_wait::ms);
    QCPGraph *current = current_graph(window, 0);
    QTRY_VERIFY_WITH_TIMEOUT(current->data()->size() > 500, Event_wait::ms);
    button(window, 0, Column::acquisition)->click();
    QTRY_COMPARE_WITH_TIMEOUT(
        button(window, 0, Column::acquisition)->text(), QString("Acquire"), Event_wait::ms);
    QTRY_COMPARE_WITH_TIMEOUT(recording_files(folder).size(), before + 1, Event_wait::ms);
    const QString file = recording_files(folder).last();
    QTRY_COMPARE_WITH_TIMEOUT(
        read_recording(file).counter.size(), current->data()->size(), Event_wait::ms);
    record_here->setChecked(false);

    // Save to File writes the samples the trace holds.
    QCustomPlot *plot = window.findChild<QCustomPlot *>(QStringLiteral("customPlot"));
    current->setSelection(QCPDataSelection(current->data()->dataRange()));
    QTemporaryDir exports;
    const QString target = exports.filePath(QStringLiteral("remote.txt"));
    {
        Save_dialog_answerer saver(target);
        QMenu *menu = Plot_events::right_click(plot, plot->axisRect()->rect().center());
        QVERIFY(menu);
        QAction *save = Plot_events::entry(menu, "Save to File");
        menu->close();
        QVERIFY(save && save->isEnabled());
        save->trigger();
        QCOMPARE(saver.dialog_titles, QStringList {"Save Graph"});
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(target), Event_wait::ms);
        QVERIFY(saver.boxes.isEmpty());
    }
    QFile written(target);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(written.readAll()).split(QStringLiteral("\n\r"));
    QCOMPARE(lines.takeLast(), QString());
    QCOMPARE(lines.takeFirst(), current->name() + '\t');
    QStringList values;
    for (const QString &line : lines)
        values << line.section('\t', 1, 1);
    QCOMPARE(values, drawn_values(current));

    // Open Recording shows the viewer's own file of the unit as traces of their own; the
    // answerer fills an open dialog as it fills a save dialog.
    QSignalSpy finished(&window.recording_opener(), &Recording_opener::load_finished);
    {
        Save_dialog_answerer opener(file);
        window.findChild<QAction *>(QStringLiteral("actionOpen_Recording"))->trigger();
        QVERIFY(finished.count() > 0 || finished.wait(Event_wait::ms));
        QCOMPARE(opener.dialog_titles, QStringList {"Open Recording"});
        QVERIFY(opener.boxes.isEmpty());
    }
    const auto opened = window.recording_opener().traces().all();
    QVERIFY(!opened.isEmpty());
    const QCPGraph *opened_current = opened.first();
    QVERIFY2(opened_current->name().startsWith(cell_text(window, 0, Column::name)),
        qPrintable(opened_current->name()));
    QCOMPARE(opened_current->dataCount(), current->dataCount());
    auto drawn = current->data()->constBegin();
    for (auto point = opened_current->data()->constBegin();
         point != opened_current->data()->constEnd(); ++point, ++drawn) {
        QCOMPARE(point->value, drawn->value);
        QCOMPARE(point->key, drawn->key);
    }
    QVERIFY(modal_boxes.boxes.isEmpty());
}

QTEST_MAIN(Test_remote_rows)
#include "test_remote_rows.moc"
