// SPDX-License-Identifier: GPL-3.0-or-later
// The remote unit link against a real broker, a real korvex-node and the simulator: what the
// link hands its owner and sinks is compared with what the node recorded.
#include "link/batch_sink.h"
#include "link/sample_batch.h"
#include "remote/broker_directory.h"
#include "remote/remote_unit_link.h"
#include "tests/link/sim_process.h"
#include "tests/support/event_waits.h"
#include "tests/support/node_fixture.h"

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

#include <csignal>

namespace {

constexpr int link_period_ms = 20;

// A broker, one simulated unit and a node serving it.
struct Site
{
    QTemporaryDir dir;
    Broker_process broker;
    Sim_process sim;
    std::unique_ptr<Node_process> node = std::make_unique<Node_process>(dir.path());
    QString node_extra;

    QString level() const { return sim.units[0].address + QLatin1Char(':') + sim.units[0].port; }
    QString recordings() const { return dir.filePath(QStringLiteral("recordings")); }
    QString configuration() const
    {
        return QStringLiteral("node_name = test\nbroker_port = %1\nrecording_folder = %2\n"
                              "reconnect_first_ms = 200\nreconnect_longest_ms = 1000\n"
                              "status_interval_s = 2\nunit = %3:%4\n")
                   .arg(broker.port())
                   .arg(recordings(), sim.units[0].address, sim.units[0].port)
            + node_extra;
    }
    Link_address address(const QString &username = {}) const
    {
        Broker_endpoint endpoint;
        endpoint.host = QStringLiteral("127.0.0.1");
        endpoint.port = broker.port();
        endpoint.username = username;
        return Link_address::broker(endpoint, QStringLiteral("korvex/test"), level());
    }
    bool start_node() { return node->start(configuration()); }
};

bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    return process.waitForFinished(Event_wait::ms) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

// Every sample a sink was handed, and how its acquisitions ended.
class Collecting_sink : public Batch_sink
{
public:
    void take_batch(const Sample_batch &batch) override
    {
        if (!batch.isEmpty() && batch.acquisition != last_acquisition)
            ++acquisitions;
        last_acquisition = batch.acquisition;
        counter += batch.counter;
        current += batch.current;
        if (batch.acquisition_ended)
            ++ended;
        if (batch.link_lost)
            ++lost;
        if (!batch.isEmpty())
            time_base = batch.time_base;
    }
    void batches_dropped(const Dcct_thread *, const QString &, qint64 samples) override
    {
        dropped += samples;
    }

    QVector<quint64> counter;
    QVector<double> current;
    int ended = 0;
    int lost = 0;
    int acquisitions = 0;
    quint64 last_acquisition = 0;
    qint64 dropped = 0;
    double time_base = 0.0;
};

// A link with its sink and what it told, recorded in this thread as the table would take it
// (queued), started again whenever a run ends, as the table's reconnection does.
struct Watched_link
{
    std::unique_ptr<Remote_unit_link> link;
    QObject context;
    Collecting_sink sink;
    bool retry = true;
    // Codes of connection_changed in order.
    QList<Connection_code> codes;
    // Whether the rights were known each time the link came up.
    QList<bool> rights_known_when_up;
    QList<bool> rights;
    QStringList refusals;
    QList<Dcct_data> starts;
    QList<Dcct_data> stops;
    QList<Dcct_data> found_acquiring;

    Watched_link(const Link_address &address, const QString &password = {})
        : link(std::make_unique<Remote_unit_link>(address, link_period_ms))
    {
        link->set_password(password);
        // A run that fails by the deadline is told well within the waits for what it tells.
        link->login_timeout_ms = Event_wait::ms / 4;
        Remote_unit_link *l = link.get();
        connect_sink(l, &context, &sink, default_sink_bound_samples, Sink_delivery::lossless);
        QObject::connect(
            l, &Remote_unit_link::command_refused, &context,
            [this](const QString &detail) { refusals.append(detail); }, Qt::QueuedConnection);
        QObject::connect(
            l, &Remote_unit_link::command_rights_known, &context,
            [this](bool may) { rights.append(may); }, Qt::QueuedConnection);
        QObject::connect(
            l, &Dcct_thread::korvex_start_acquire, &context,
            [this](const Dcct_data &data) { starts.append(data); }, Qt::QueuedConnection);
        QObject::connect(
            l, &Dcct_thread::korvex_stop_acquire, &context,
            [this](const Dcct_data &data) { stops.append(data); }, Qt::QueuedConnection);
        QObject::connect(
            l, &Dcct_thread::korvex_is_acquiring, &context,
            [this](const Dcct_data &data) { found_acquiring.append(data); }, Qt::QueuedConnection);
        QObject::connect(
            l, &Dcct_thread::connection_changed, &context,
            [this](Connection_code code, bool) {
                codes.append(code);
                if (code == Connection_code::connected)
                    rights_known_when_up.append(link->command_rights_are_known());
                if (code == Connection_code::closed && retry)
                    QTimer::singleShot(100, &context, [this] {
                        if (!retry)
                            return;
                        // The run is over; waiting for it shows that to the thread sanitizer.
                        link->wait();
                        link->start();
                    });
            },
            Qt::QueuedConnection);
        link->start();
    }
    ~Watched_link()
    {
        retry = false;
        link->quit();
        link->wait();
    }
    bool up() const { return link->is_connected && link->greeted; }
    bool told(Connection_code code) const { return codes.contains(code); }
    Dcct_data record() const { return link->snapshot(); }
};

bool saw_start(const QList<Dcct_data> &starts, bool acquiring)
{
    for (const Dcct_data &data : starts)
        if (data.acquiring == acquiring)
            return true;
    return false;
}

} // namespace

class Test_remote_unit_link : public QObject
{
    Q_OBJECT

private slots:
    void the_record_follows_the_retained_status();
    void two_links_both_get_every_sample_the_node_recorded();
    void a_watcher_may_not_command_and_a_wrong_password_is_refused();
    void batches_the_node_could_not_publish_are_told_as_dropped();
    void node_killed_and_restarted();
    void broker_killed_and_restarted();
    void the_directory_lists_the_announced_units();

private:
    bool bring_up(Site &site);
    // Starts an acquisition through the link and waits until samples arrive.
    void acquire_through(Watched_link &link, int samples, const QString &frequency = "1000");
    void stop_through(Watched_link &link);
};

bool Test_remote_unit_link::bring_up(Site &site)
{
    return site.broker.start() && site.sim.start({"--units", "1", "--port", "0"})
        && site.start_node();
}

void Test_remote_unit_link::acquire_through(
    Watched_link &watched, int samples, const QString &frequency)
{
    watched.link->enqueue_command(Command_id::set_frequency, frequency);
    watched.link->enqueue_command(Command_id::set_print, QStringLiteral("ON"));
    watched.link->enqueue_command(Command_id::set_acquisition, QStringLiteral("ON"));
    QTRY_VERIFY_WITH_TIMEOUT(saw_start(watched.starts, true), Event_wait::ms);
    QVERIFY(watched.refusals.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(watched.sink.counter.size() >= samples, Event_wait::ms);
}

void Test_remote_unit_link::stop_through(Watched_link &watched)
{
    const int stops = watched.stops.size();
    watched.link->enqueue_command(Command_id::set_acquisition, QStringLiteral("OFF"));
    QTRY_VERIFY_WITH_TIMEOUT(watched.stops.size() > stops, Event_wait::ms);
    QVERIFY(!watched.stops.last().acquiring);
}

void Test_remote_unit_link::the_record_follows_the_retained_status()
{
    Site site;
    QVERIFY(bring_up(site));
    Watched_link watched(site.address());
    QTRY_VERIFY_WITH_TIMEOUT(watched.up(), Event_wait::ms);
    // The rights are known before the link counts as up (a run that found the node still
    // connecting to its unit may have come first).
    QTRY_COMPARE_WITH_TIMEOUT(watched.rights_known_when_up, QList<bool> {true}, Event_wait::ms);
    QVERIFY(watched.rights.last());
    QVERIFY(watched.link->may_command());
    // The node tells its link to the unit before the unit has answered every query.
    QTRY_VERIFY_WITH_TIMEOUT(watched.record().korvex_name != QStringLiteral("-"), Event_wait::ms);
    QVERIFY(watched.record().korvex_f_ver != QStringLiteral("-"));
    QVERIFY(!watched.record().acquiring);

    // A setting the node carries out, with a report owed as the setup dialog asks: everything
    // counts as performed only once the node's reply is in the record.
    watched.link->enqueue_command(Command_id::set_korvex_name, QStringLiteral("Remote-7"));
    watched.link->owe_status_report();
    QTRY_VERIFY_WITH_TIMEOUT(watched.link->all_performed(), Event_wait::ms);
    QVERIFY(watched.refusals.isEmpty());
    QCOMPARE(watched.record().korvex_name, QStringLiteral("Remote-7"));
    // Then another client's change, seen in the status.
    const Command_answer other = send_command(site.broker.port(),
        QStringLiteral("korvex/test/") + site.level() + QStringLiteral("/command"),
        R"({"action":"set","name":"set_korvex_name","value":"Other-3"})");
    QVERIFY2(other.text.contains(QLatin1String("done")), qPrintable(other.text));
    QTRY_COMPARE_WITH_TIMEOUT(
        watched.record().korvex_name, QStringLiteral("Other-3"), Event_wait::ms);

    // What the node does not cover never reaches the unit and counts as refused.
    const int before = site.sim.logged_requests().size();
    watched.link->enqueue_command(Command_id::mount_sd);
    QTRY_COMPARE_WITH_TIMEOUT(watched.refusals.size(), 1, Event_wait::ms);
    QCOMPARE(watched.record().refusals.value(int(Command_id::mount_sd)), 1);
    QVERIFY(!site.sim.logged_requests().mid(before).join().contains("mount"));
}

void Test_remote_unit_link::two_links_both_get_every_sample_the_node_recorded()
{
    Site site;
    QVERIFY(bring_up(site));
    Watched_link commanding(site.address());
    Watched_link following(site.address());
    QTRY_VERIFY_WITH_TIMEOUT(commanding.up() && following.up(), Event_wait::ms);
    acquire_through(commanding, 1500);
    // The other link sees the acquisition start as a direct link sees a unit found acquiring.
    QTRY_VERIFY_WITH_TIMEOUT(!following.found_acquiring.isEmpty(), Event_wait::ms);
    QTRY_VERIFY_WITH_TIMEOUT(following.sink.counter.size() >= 1500, Event_wait::ms);
    stop_through(commanding);
    QTRY_COMPARE_WITH_TIMEOUT(commanding.sink.ended, 1, Event_wait::ms);
    QTRY_COMPARE_WITH_TIMEOUT(following.sink.ended, 1, Event_wait::ms);
    QTRY_VERIFY_WITH_TIMEOUT(!following.record().acquiring, Event_wait::ms);

    // The node's recording, once closed, holds exactly what the commanding link got.
    QTRY_VERIFY_WITH_TIMEOUT(!recording_files(site.recordings()).isEmpty(), Event_wait::ms);
    const QString file = recording_files(site.recordings()).last();
    QTRY_COMPARE_WITH_TIMEOUT(
        read_recording(file).counter.size(), commanding.sink.counter.size(), Event_wait::ms);
    const Recorded_samples recorded = read_recording(file);
    QVERIFY(recorded.ok);
    QCOMPARE(commanding.sink.counter, recorded.counter);
    QCOMPARE(commanding.sink.current, recorded.current);
    QCOMPARE(commanding.sink.dropped, qint64(0));
    // The follower joined before the start: it has every sample too.
    QCOMPARE(following.sink.counter, recorded.counter);
    QCOMPARE(following.sink.current, recorded.current);
    QCOMPARE(following.sink.acquisitions, 1);
    QVERIFY(commanding.sink.time_base > 1e9);
    QCOMPARE(following.sink.time_base, commanding.sink.time_base);
}

void Test_remote_unit_link::a_watcher_may_not_command_and_a_wrong_password_is_refused()
{
    Site site;
    const QString passwords = site.broker.path(QStringLiteral("passwords"));
    QVERIFY(run(QStringLiteral("mosquitto_passwd"), {"-b", "-c", passwords, "node", "node-pw-1"}));
    QVERIFY(run(QStringLiteral("mosquitto_passwd"), {"-b", passwords, "operator", "operator-pw"}));
    QVERIFY(run(QStringLiteral("mosquitto_passwd"), {"-b", passwords, "watcher", "watcher-pw"}));
    QVERIFY(QFile::copy(QStringLiteral(KORVEX_SOURCE_DIR "/node/examples/acl"),
        site.broker.path(QStringLiteral("acl"))));
    site.broker.add_configuration(QStringLiteral("password_file %1\nacl_file %2\n")
                                      .arg(passwords, site.broker.path(QStringLiteral("acl"))));
    QFile credentials(site.dir.filePath(QStringLiteral("credentials")));
    QVERIFY(credentials.open(QIODevice::WriteOnly));
    credentials.write("username = node\npassword = node-pw-1\n");
    credentials.close();
    site.node_extra = QStringLiteral("broker_credentials_file = %1\n").arg(credentials.fileName());
    QVERIFY(bring_up(site));

    Watched_link watcher(site.address(QStringLiteral("watcher")), QStringLiteral("watcher-pw"));
    Watched_link operator_link(
        site.address(QStringLiteral("operator")), QStringLiteral("operator-pw"));
    QTRY_VERIFY_WITH_TIMEOUT(watcher.up() && operator_link.up(), Event_wait::ms);
    QVERIFY(!watcher.link->may_command());
    QVERIFY(!watcher.rights.last());
    QVERIFY(!watcher.rights_known_when_up.contains(false));
    QVERIFY(operator_link.link->may_command());

    // The watcher's Acquire is refused on this side and answered as a refused start.
    watcher.link->enqueue_command(Command_id::set_print, QStringLiteral("ON"));
    watcher.link->enqueue_command(Command_id::set_acquisition, QStringLiteral("ON"));
    QTRY_COMPARE_WITH_TIMEOUT(watcher.refusals.size(), 1, Event_wait::ms);
    QTRY_VERIFY_WITH_TIMEOUT(saw_start(watcher.starts, false), Event_wait::ms);
    QVERIFY(!saw_start(watcher.starts, true));
    // The operator's goes through, and only it reached the node.
    acquire_through(operator_link, 200);
    stop_through(operator_link);
    QCOMPARE(site.node->log().count(QStringLiteral("command acquire")), 1);
    QVERIFY(!watcher.record().acquiring || watcher.found_acquiring.size() == 1);

    // A wrong password: the login is refused, told as such, and never counts as up.
    Watched_link intruder(site.address(QStringLiteral("operator")), QStringLiteral("guess"));
    QTRY_VERIFY_WITH_TIMEOUT(intruder.told(Connection_code::broker_login_refused), Event_wait::ms);
    QVERIFY(!intruder.told(Connection_code::connected));
    QVERIFY(!site.node->log().contains(QStringLiteral("operator-pw")));
}

void Test_remote_unit_link::batches_the_node_could_not_publish_are_told_as_dropped()
{
    Site site;
    site.node_extra = QStringLiteral("publish_queue_kb = 64\n");
    QVERIFY(bring_up(site));
    Watched_link watched(site.address());
    QTRY_VERIFY_WITH_TIMEOUT(watched.up(), Event_wait::ms);
    acquire_through(watched, 1000, QStringLiteral("100000"));
    // The broker stops reading for a moment: the node drops batches from publishing only.
    QVERIFY(::kill(pid_t(site.broker.pid()), SIGSTOP) == 0);
    QTRY_VERIFY_WITH_TIMEOUT(
        site.node->log_has(QStringLiteral("publishing fell behind")), Event_wait::ms);
    QVERIFY(::kill(pid_t(site.broker.pid()), SIGCONT) == 0);
    QTRY_VERIFY_WITH_TIMEOUT(watched.sink.dropped > 0, Event_wait::ms);
    stop_through(watched);
    QTRY_COMPARE_WITH_TIMEOUT(watched.sink.ended, 1, Event_wait::ms);

    // What arrived is in the recording, and with what was told as dropped it is all of it.
    QTRY_VERIFY_WITH_TIMEOUT(!recording_files(site.recordings()).isEmpty(), Event_wait::ms);
    const QString file = recording_files(site.recordings()).last();
    const auto closed_size = [&file] {
        return read_recording(file).counter.size();
    };
    QTRY_VERIFY_WITH_TIMEOUT(closed_size() >= watched.sink.counter.size(), Event_wait::ms);
    QTRY_COMPARE_WITH_TIMEOUT(qint64(closed_size()),
        qint64(watched.sink.counter.size()) + watched.sink.dropped, Event_wait::ms);
    const Recorded_samples recorded = read_recording(file);
    QHash<quint64, int> at;
    for (int i = 0; i < recorded.counter.size(); ++i)
        at.insert(recorded.counter[i], i);
    for (int i = 0; i < watched.sink.counter.size(); ++i) {
        QVERIFY(at.contains(watched.sink.counter[i]));
        QCOMPARE(watched.sink.current[i], recorded.current[at.value(watched.sink.counter[i])]);
    }
    QVERIFY(watched.up());
}

void Test_remote_unit_link::node_killed_and_restarted()
{
    Site site;
    QVERIFY(bring_up(site));
    Watched_link watched(site.address());
    QTRY_VERIFY_WITH_TIMEOUT(watched.up(), Event_wait::ms);
    acquire_through(watched, 300);

    // The broker publishes the node's last will: the link is lost, and so is the acquisition.
    site.node->kill();
    QTRY_VERIFY_WITH_TIMEOUT(watched.told(Connection_code::node_offline), Event_wait::ms);
    QTRY_COMPARE_WITH_TIMEOUT(watched.sink.lost, 1, Event_wait::ms);
    QVERIFY(!watched.up());
    const quint64 last_before = watched.sink.counter.last();
    const int attempts = watched.codes.count(Connection_code::node_offline);

    // While the node is away every new attempt fails the same way; once it is back, the link
    // comes up and the samples go on where the unit is.
    QTRY_VERIFY_WITH_TIMEOUT(
        watched.codes.count(Connection_code::node_offline) > attempts, Event_wait::ms);
    QVERIFY(site.start_node());
    QTRY_VERIFY_WITH_TIMEOUT(watched.up(), Event_wait::ms);
    QTRY_VERIFY_WITH_TIMEOUT(!watched.found_acquiring.isEmpty(), Event_wait::ms);
    const int samples_before = watched.sink.counter.size();
    QTRY_VERIFY_WITH_TIMEOUT(watched.sink.counter.size() >= samples_before + 300, Event_wait::ms);
    QVERIFY(watched.sink.counter.last() > last_before + 300);
    QCOMPARE(watched.sink.acquisitions, 2);
    stop_through(watched);
}

void Test_remote_unit_link::broker_killed_and_restarted()
{
    Site site;
    QVERIFY(bring_up(site));
    Watched_link watched(site.address());
    QTRY_VERIFY_WITH_TIMEOUT(watched.up(), Event_wait::ms);
    acquire_through(watched, 300);

    site.broker.kill();
    QTRY_VERIFY_WITH_TIMEOUT(watched.told(Connection_code::broker_unreachable), Event_wait::ms);
    QTRY_COMPARE_WITH_TIMEOUT(watched.sink.lost, 1, Event_wait::ms);
    const int attempts = watched.codes.count(Connection_code::broker_unreachable);
    QTRY_VERIFY_WITH_TIMEOUT(
        watched.codes.count(Connection_code::broker_unreachable) > attempts, Event_wait::ms);

    QVERIFY(site.broker.start());
    QTRY_VERIFY_WITH_TIMEOUT(watched.up(), Event_wait::ms);
    const int samples_before = watched.sink.counter.size();
    QTRY_VERIFY_WITH_TIMEOUT(watched.sink.counter.size() >= samples_before + 300, Event_wait::ms);
    QVERIFY(watched.record().acquiring);
    stop_through(watched);
}

void Test_remote_unit_link::the_directory_lists_the_announced_units()
{
    Site site;
    QVERIFY(bring_up(site));
    Broker_directory directory;
    QSignalSpy states(&directory, &Broker_directory::state_changed);
    Broker_endpoint endpoint;
    endpoint.host = QStringLiteral("127.0.0.1");
    endpoint.port = site.broker.port();
    directory.start(endpoint, QString());
    QTRY_VERIFY_WITH_TIMEOUT(directory.is_up(), Event_wait::ms);
    const auto connected_unit = [&directory] {
        const QList<Announced_unit> units = directory.units();
        // The node tells the link's state before the unit has answered every query.
        return units.size() == 1 && units[0].link == QLatin1String("connected")
            && units[0].node_online && units[0].name != QLatin1String("-");
    };
    QTRY_VERIFY_WITH_TIMEOUT(connected_unit(), Event_wait::ms);
    const Announced_unit unit = directory.units().first();
    QCOMPARE(unit.node, QStringLiteral("test"));
    QCOMPARE(unit.topic_prefix, QStringLiteral("korvex/test"));
    QCOMPARE(unit.unit_level, site.level());
    QVERIFY(unit.firmware != QStringLiteral("-"));
    QVERIFY(unit.link_address(endpoint).reaches_same_unit(site.address(QStringLiteral("any"))));
    QCOMPARE(unit.link_address(endpoint).text(), site.level() + QStringLiteral(" @ test"));

    site.node->kill();
    QTRY_VERIFY_WITH_TIMEOUT(!directory.units().first().node_online, Event_wait::ms);
    site.broker.kill();
    QTRY_VERIFY_WITH_TIMEOUT(!directory.is_up(), Event_wait::ms);
    QVERIFY(!states.last().at(0).toBool());
}

QTEST_GUILESS_MAIN(Test_remote_unit_link)
#include "test_remote_unit_link.moc"
