// SPDX-License-Identifier: GPL-3.0-or-later
// korvex-node against a real broker (its own port and configuration), the simulator and an
// independent subscriber that decodes the samples from the documented layout.
#include "tests/link/sim_process.h"
#include "tests/support/event_waits.h"
#include "tests/support/node_fixture.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <csignal>

namespace {

// Everything one test runs: a broker, simulated units, a node and a watcher.
struct Site
{
    QTemporaryDir dir;
    Broker_process broker;
    Sim_process sim;
    std::unique_ptr<Node_process> node;
    std::unique_ptr<Watcher> watcher;

    Site()
        : node(std::make_unique<Node_process>(dir.path())),
          watcher(std::make_unique<Watcher>(dir.path()))
    { }

    QString level(int unit) const
    {
        return sim.units[unit].address + QLatin1Char(':') + sim.units[unit].port;
    }
    QString unit_topic(int unit, const char *leaf) const
    {
        return QStringLiteral("korvex/test/") + level(unit) + QLatin1Char('/')
            + QLatin1String(leaf);
    }
    QString recordings() const { return dir.filePath(QStringLiteral("recordings")); }

    QString configuration(const QString &extra = {}) const
    {
        QString text = QStringLiteral("# a test's node\nnode_name = test\nbroker_port = %1\n"
                                      "recording_folder = %2\nreconnect_first_ms = 200\n"
                                      "reconnect_longest_ms = 2000\nstatus_interval_s = 2\n")
                           .arg(broker.port())
                           .arg(recordings());
        for (const Sim_process::Unit &unit : sim.units)
            text += QStringLiteral("unit = %1:%2\n").arg(unit.address, unit.port);
        return text + extra;
    }

    QJsonObject status(int unit) const
    {
        return QJsonDocument::fromJson(watcher->last_json(level(unit) + QStringLiteral("/status")))
            .object();
    }
    bool unit_connected(int unit) const
    {
        return status(unit).value(QLatin1String("link")).toString() == QLatin1String("connected");
    }
    bool recording_closed(int unit) const
    {
        const QJsonObject recording = status(unit).value(QLatin1String("recording")).toObject();
        return !recording.value(QLatin1String("file")).toString().isEmpty()
            && !recording.value(QLatin1String("open")).toBool();
    }
    QString recording_file(int unit) const
    {
        return status(unit)
            .value(QLatin1String("recording"))
            .toObject()
            .value(QLatin1String("file"))
            .toString();
    }
    int events(const QString &kind) const
    {
        int count = 0;
        for (const QString &line : watcher->json_lines())
            if (line.section(QLatin1Char(' '), 0, 0).endsWith(QLatin1String("/events"))
                && line.contains(QStringLiteral("\"event\":\"%1\"").arg(kind)))
                ++count;
        return count;
    }
    Command_answer command(int unit, const QByteArray &payload, const QStringList &login = {}) const
    {
        return send_command(broker.port(), unit_topic(unit, "command"), payload, login);
    }
};

QString result_of(const Command_answer &answer)
{
    return QJsonDocument::fromJson(answer.text.toUtf8())
        .object()
        .value(QLatin1String("result"))
        .toString();
}

// Every received sample is in the recording at its counter with the same value.
void check_received_in_recording(
    const QList<Received_batch> &received, const Recorded_samples &file)
{
    QVERIFY(file.ok);
    QHash<quint64, int> at;
    for (int i = 0; i < file.counter.size(); ++i)
        at.insert(file.counter[i], i);
    for (const Received_batch &batch : received)
        for (int i = 0; i < batch.counter.size(); ++i) {
            QVERIFY2(at.contains(batch.counter[i]), qPrintable(QString::number(batch.counter[i])));
            QCOMPARE(batch.current[i], file.current[at.value(batch.counter[i])]);
        }
}

void check_contiguous(const QVector<quint64> &counter)
{
    for (int i = 1; i < counter.size(); ++i)
        QCOMPARE(counter[i], counter[i - 1] + 1);
}

QVector<quint64> counters_of(const QList<Received_batch> &batches)
{
    QVector<quint64> all;
    for (const Received_batch &batch : batches)
        all += batch.counter;
    return all;
}

bool run(const QString &program, const QStringList &arguments, const QString &folder)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    return process.waitForFinished(Event_wait::ms) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

} // namespace

class Test_node : public QObject
{
    Q_OBJECT

private slots:
    void every_topic_and_the_recording_agree();
    void acquire_all_starts_the_master_last();
    void malformed_commands_are_refused_and_nothing_is_lost_data();
    void malformed_commands_are_refused_and_nothing_is_lost();
    void node_killed_and_restarted();
    void broker_killed_and_restarted_mid_acquisition();
    void a_stalled_broker_costs_batches_only_on_the_publishing_side();
    void a_command_is_answered_while_many_units_stream();
    void a_watcher_may_not_command();
    void tls_with_a_wrong_ca_is_refused();

private:
    bool bring_up(Site &site, int units = 2, const QString &extra = {});
    void acquire_at(Site &site, int unit, const QString &frequency);
};

bool Test_node::bring_up(Site &site, int units, const QString &extra)
{
    if (!site.broker.start()
        || !site.watcher->start(site.broker.port(), QStringLiteral("korvex/#")))
        return false;
    if (!site.sim.start({"--units", QString::number(units), "--port", "0", "--trigger-master",
            QString::number(units - 1)}))
        return false;
    return site.node->start(site.configuration(extra));
}

void Test_node::acquire_at(Site &site, int unit, const QString &frequency)
{
    QTRY_VERIFY_WITH_TIMEOUT(site.unit_connected(unit), Event_wait::ms);
    const Command_answer set = site.command(unit,
        QStringLiteral("{\"action\":\"set\",\"name\":\"set_frequency\",\"value\":\"%1\"}")
            .arg(frequency)
            .toUtf8());
    QCOMPARE(result_of(set), QStringLiteral("done"));
    const Command_answer acquire = site.command(unit, R"({"action":"acquire"})");
    QCOMPARE(result_of(acquire), QStringLiteral("done"));
}

void Test_node::every_topic_and_the_recording_agree()
{
    Site site;
    QVERIFY(bring_up(site));
    QTRY_VERIFY_WITH_TIMEOUT(site.unit_connected(0) && site.unit_connected(1), Event_wait::ms);

    const QJsonObject online
        = QJsonDocument::fromJson(site.watcher->last_json("test/online")).object();
    QCOMPARE(online.value(QLatin1String("state")).toString(), QStringLiteral("online"));
    QCOMPARE(online.value(QLatin1String("units")).toArray().size(), 2);
    // A watcher that comes later is told the state at once, from the retained messages.
    Watcher late(site.dir.path() + QStringLiteral("/late"));
    QVERIFY(QDir().mkpath(site.dir.path() + QStringLiteral("/late")));
    QVERIFY(late.start(site.broker.port(), QStringLiteral("korvex/#")));
    auto retained = [&](const QString &topic) {
        for (const QString &line : late.json_lines())
            if (line.startsWith(topic + QStringLiteral(" 1 ")))
                return true;
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(retained(site.unit_topic(0, "status"))
            && retained(site.unit_topic(1, "status"))
            && retained(QStringLiteral("korvex/test/online")),
        Event_wait::ms);
    late.stop();
    const QJsonObject status = site.status(0);
    for (const char *key : {"name", "firmware", "head", "link", "acquiring", "frequency",
             "acquisition_type", "errors", "alarm", "recording", "unpublished_batches"})
        QVERIFY2(status.contains(QLatin1String(key)), key);
    QCOMPARE(status.value(QLatin1String("name")).toString(), QStringLiteral("KORVEX-01"));

    acquire_at(site, 0, QStringLiteral("1000"));
    QTRY_VERIFY_WITH_TIMEOUT(
        site.status(0).value(QLatin1String("acquiring")).toBool(), Event_wait::ms);
    QTRY_VERIFY_WITH_TIMEOUT(site.watcher->samples(site.level(0)) >= 1500, Event_wait::ms);
    QCOMPARE(result_of(site.command(0, R"({"action":"stop"})")), QStringLiteral("done"));
    QTRY_VERIFY_WITH_TIMEOUT(site.recording_closed(0), Event_wait::ms);
    QTRY_COMPARE_WITH_TIMEOUT(site.events("acquisition_stopped"), 1, Event_wait::ms);
    QCOMPARE(site.events("acquisition_started"), 1);
    QVERIFY(site.watcher->bad_lines().isEmpty());

    // Counter by counter, the subscriber got what the file holds: every sample, exact.
    const Recorded_samples file = read_recording(site.recording_file(0));
    QVERIFY(file.ok);
    const QList<Received_batch> received = site.watcher->batches(site.level(0) + "/samples");
    QCOMPARE(counters_of(received), file.counter);
    check_received_in_recording(received, file);
    check_contiguous(file.counter);
    for (int i = 1; i < received.size(); ++i)
        QCOMPARE(received[i].sequence, received[i - 1].sequence + 1);
    QCOMPARE(received.first().frequency, 1000.0);
    // The other unit never acquired: nothing of it was published.
    QCOMPARE(site.watcher->samples(site.level(1)), 0);
    QCOMPARE(site.node->stop(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(
        site.watcher->last_json("test/online").contains("offline"), Event_wait::ms);
}

void Test_node::acquire_all_starts_the_master_last()
{
    Site site;
    QVERIFY(bring_up(site, 3));
    QTRY_VERIFY_WITH_TIMEOUT(
        site.unit_connected(0) && site.unit_connected(1) && site.unit_connected(2), Event_wait::ms);
    const Command_answer all = send_command(
        site.broker.port(), QStringLiteral("korvex/test/command"), R"({"action":"acquire_all"})");
    QCOMPARE(result_of(all), QStringLiteral("done"));
    for (int unit = 0; unit < 3; ++unit)
        QTRY_VERIFY_WITH_TIMEOUT(
            site.status(unit).value(QLatin1String("acquiring")).toBool(), Event_wait::ms);
    // The master (the last unit) was started after both slaves had confirmed.
    QStringList started;
    for (const QString &line : site.watcher->json_lines())
        if (line.contains(QLatin1String("\"event\":\"acquisition_started\"")))
            started << line.section(QLatin1Char(' '), 0, 0);
    QCOMPARE(started.size(), 3);
    QCOMPARE(started.last(), site.unit_topic(2, "events"));
    QCOMPARE(result_of(send_command(site.broker.port(), QStringLiteral("korvex/test/command"),
                 R"({"action":"stop_all"})")),
        QStringLiteral("done"));
}

void Test_node::malformed_commands_are_refused_and_nothing_is_lost_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("detail");
    // clang-format off
    QTest::newRow("not json") << QByteArray("acquire") << "no JSON object";
    QTest::newRow("json array") << QByteArray("[1,2]") << "no JSON object";
    QTest::newRow("unknown action") << QByteArray(R"({"action":"format_disk"})") << "takes \"acquire\"";
    QTest::newRow("setting by number") << QByteArray(R"({"action":"set","name":6,"value":"10"})") << "no setting";
    QTest::newRow("unknown setting") << QByteArray(R"({"action":"set","name":"set_password","value":"x"})") << "no setting";
    QTest::newRow("second request in value") << QByteArray(R"({"action":"set","name":"set_ts","value":"10\racq:OFF"})") << "\"value\" must be";
    QTest::newRow("oversized") << QByteArray(5000, ' ') + "{}" << "longer than 1024 bytes";
    // clang-format on
}

void Test_node::malformed_commands_are_refused_and_nothing_is_lost()
{
    QFETCH(QByteArray, payload);
    QFETCH(QString, detail);
    Site site;
    QVERIFY(bring_up(site, 1));
    acquire_at(site, 0, QStringLiteral("1000"));
    QTRY_VERIFY_WITH_TIMEOUT(site.watcher->samples(site.level(0)) >= 200, Event_wait::ms);
    const Command_answer answer = site.command(0, payload);
    QCOMPARE(answer.exit_code, 0);
    QCOMPARE(result_of(answer), QStringLiteral("refused"));
    const QString told = QJsonDocument::fromJson(answer.text.toUtf8())
                             .object()
                             .value(QLatin1String("detail"))
                             .toString();
    QVERIFY2(told.contains(detail), qPrintable(told));
    // A sample topic that someone else fills with rubbish is no harm to the node.
    QProcess rubbish;
    rubbish.start(QStringLiteral("mosquitto_pub"),
        {"-p", QString::number(site.broker.port()), "-t", site.unit_topic(0, "command"), "-m",
            QString::fromLatin1(payload.left(2000))});
    QVERIFY(rubbish.waitForFinished(Event_wait::ms));
    const int before = site.watcher->samples(site.level(0));
    QTRY_VERIFY_WITH_TIMEOUT(site.watcher->samples(site.level(0)) >= before + 200, Event_wait::ms);
    QCOMPARE(result_of(site.command(0, R"({"action":"stop"})")), QStringLiteral("done"));
    QTRY_VERIFY_WITH_TIMEOUT(site.recording_closed(0), Event_wait::ms);
    const Recorded_samples file = read_recording(site.recording_file(0));
    QCOMPARE(counters_of(site.watcher->batches(site.level(0) + "/samples")), file.counter);
    check_contiguous(file.counter);
}

void Test_node::node_killed_and_restarted()
{
    Site site;
    QVERIFY(bring_up(site, 1));
    acquire_at(site, 0, QStringLiteral("500"));
    QTRY_VERIFY_WITH_TIMEOUT(site.watcher->samples(site.level(0)) >= 100, Event_wait::ms);
    const QString first_file = site.recording_file(0);
    site.node->kill();
    // The broker's last will tells the watchers.
    QTRY_VERIFY_WITH_TIMEOUT(
        site.watcher->last_json("test/online").contains("offline"), Event_wait::ms);
    const int before = site.watcher->samples(site.level(0));

    QVERIFY(site.node->start(site.configuration()));
    QTRY_VERIFY_WITH_TIMEOUT(
        site.watcher->last_json("test/online").contains("\"online\""), Event_wait::ms);
    // The unit kept acquiring: the new node takes it over and its samples flow again.
    QTRY_VERIFY_WITH_TIMEOUT(site.events("acquisition_taken_over") == 1, Event_wait::ms);
    QTRY_VERIFY_WITH_TIMEOUT(site.watcher->samples(site.level(0)) >= before + 100, Event_wait::ms);
    QVERIFY(site.recording_file(0) != first_file);
    QCOMPARE(result_of(site.command(0, R"({"action":"stop"})")), QStringLiteral("done"));
    QTRY_VERIFY_WITH_TIMEOUT(site.recording_closed(0), Event_wait::ms);
    // The file the killed node left holds what it had flushed and is readable.
    QVERIFY(read_recording(first_file).ok);
    const Recorded_samples second = read_recording(site.recording_file(0));
    QVERIFY(second.counter.size() >= 100);
    check_contiguous(second.counter);
    QList<Received_batch> after;
    for (const Received_batch &batch : site.watcher->batches(site.level(0) + "/samples"))
        if (!batch.counter.isEmpty() && batch.counter.first() >= second.counter.first())
            after << batch;
    QCOMPARE(counters_of(after), second.counter);
}

void Test_node::broker_killed_and_restarted_mid_acquisition()
{
    Site site;
    QVERIFY(bring_up(site, 1));
    acquire_at(site, 0, QStringLiteral("1000"));
    QTRY_VERIFY_WITH_TIMEOUT(site.watcher->samples(site.level(0)) >= 200, Event_wait::ms);
    site.broker.kill();
    QTRY_VERIFY_WITH_TIMEOUT(site.node->log_has(QStringLiteral("lost")), Event_wait::ms);
    QVERIFY(site.broker.start());
    // Back: the node says what it could not publish, and publishing goes on. The event may
    // come before this watcher is back; the retained status has the count either way.
    QTRY_VERIFY2_WITH_TIMEOUT(
        site.status(0).value(QLatin1String("unpublished_samples")).toVariant().toLongLong() > 0,
        qPrintable(site.node->log()), Event_wait::ms);
    QVERIFY(site.node->log_has(QStringLiteral("not published")));
    const int before = site.watcher->samples(site.level(0));
    QTRY_VERIFY_WITH_TIMEOUT(site.watcher->samples(site.level(0)) >= before + 200, Event_wait::ms);
    QCOMPARE(result_of(site.command(0, R"({"action":"stop"})")), QStringLiteral("done"));
    QTRY_VERIFY_WITH_TIMEOUT(site.recording_closed(0), Event_wait::ms);

    const qint64 missed
        = site.status(0).value(QLatin1String("unpublished_samples")).toVariant().toLongLong();
    QVERIFY(site.node->log_has(QStringLiteral("the broker was unreachable")));
    // The recording has everything: what was received, what the event counts, and what went
    // down with the broker's socket.
    const Recorded_samples file = read_recording(site.recording_file(0));
    check_contiguous(file.counter);
    const QList<Received_batch> received = site.watcher->batches(site.level(0) + "/samples");
    check_received_in_recording(received, file);
    QVERIFY(file.counter.size() >= counters_of(received).size() + missed);
}

void Test_node::a_stalled_broker_costs_batches_only_on_the_publishing_side()
{
    Site site;
    QVERIFY(bring_up(site, 1, QStringLiteral("publish_queue_kb = 64\n")));
    acquire_at(site, 0, QStringLiteral("100000"));
    QTRY_VERIFY_WITH_TIMEOUT(site.watcher->samples(site.level(0)) >= 1000, Event_wait::ms);
    // The broker stops reading: the socket and then the node's queue fill, and batches are
    // dropped from publishing while the recording takes every one.
    QVERIFY(::kill(pid_t(site.broker.pid()), SIGSTOP) == 0);
    QTRY_VERIFY_WITH_TIMEOUT(
        site.node->log_has(QStringLiteral("publishing fell behind")), Event_wait::ms);
    QVERIFY(::kill(pid_t(site.broker.pid()), SIGCONT) == 0);
    QTRY_VERIFY_WITH_TIMEOUT(site.events("batches_dropped") >= 1, Event_wait::ms);
    QCOMPARE(result_of(site.command(0, R"({"action":"stop"})")), QStringLiteral("done"));
    QTRY_VERIFY_WITH_TIMEOUT(site.recording_closed(0), Event_wait::ms);
    QVERIFY(
        site.status(0).value(QLatin1String("unpublished_batches")).toVariant().toLongLong() > 0);
    const Recorded_samples file = read_recording(site.recording_file(0));
    check_contiguous(file.counter);
    const QList<Received_batch> received = site.watcher->batches(site.level(0) + "/samples");
    check_received_in_recording(received, file);
    QVERIFY(file.counter.size() > counters_of(received).size());
    // The batches that did go out say by their sequence numbers which ones are missing.
    bool gap = false;
    for (int i = 1; i < received.size(); ++i)
        gap = gap || received[i].sequence != received[i - 1].sequence + 1;
    QVERIFY(gap);
}

void Test_node::a_command_is_answered_while_many_units_stream()
{
    // Most units stream at full rate; one slow unit is watched batch by batch, another is
    // commanded. The reply must not wait until the others' batches are through: it comes
    // while the watched stream goes on.
    constexpr int units = 8;
    Site site;
    QVERIFY(site.broker.start());
    QVERIFY(site.watcher->start(site.broker.port(), QStringLiteral("korvex/test/+/status")));
    QVERIFY(site.sim.start({"--units", QString::number(units), "--port", "0"}));
    QVERIFY(site.node->start(site.configuration()));
    const QString trickle_folder = site.dir.filePath(QStringLiteral("trickle"));
    QVERIFY(QDir().mkpath(trickle_folder));
    Watcher trickle(trickle_folder);
    QVERIFY(trickle.start(site.broker.port(), site.unit_topic(1, "samples")));
    for (int unit = 2; unit < units; ++unit)
        acquire_at(site, unit, QStringLiteral("100000"));
    acquire_at(site, 1, QStringLiteral("1000"));
    acquire_at(site, 0, QStringLiteral("1000"));
    QTRY_VERIFY_WITH_TIMEOUT(trickle.samples() > 0, Event_wait::ms);

    const Command_answer stop = site.command(0, R"({"action":"stop"})");
    const int at_reply = trickle.samples();
    QCOMPARE(result_of(stop), QStringLiteral("done"));
    QTRY_VERIFY_WITH_TIMEOUT(trickle.samples() > at_reply, Event_wait::ms);
    for (int unit = 1; unit < units; ++unit)
        QVERIFY(site.status(unit).value(QLatin1String("acquiring")).toBool());
    QVERIFY(trickle.bad_lines().isEmpty());
    QCOMPARE(site.node->stop(), 0);
}

void Test_node::a_watcher_may_not_command()
{
    Site site;
    const QString passwords = site.broker.path(QStringLiteral("passwords"));
    QVERIFY(run(QStringLiteral("mosquitto_passwd"),
        {"-b", "-c", passwords, "node", "node-secret-1"}, site.dir.path()));
    QVERIFY(run(QStringLiteral("mosquitto_passwd"),
        {"-b", passwords, "operator", "operator-secret"}, site.dir.path()));
    QVERIFY(run(QStringLiteral("mosquitto_passwd"), {"-b", passwords, "watcher", "watcher-secret"},
        site.dir.path()));
    QFile acl_example(QStringLiteral(KORVEX_SOURCE_DIR "/node/examples/acl"));
    QVERIFY(acl_example.copy(site.broker.path(QStringLiteral("acl"))));
    site.broker.add_configuration(QStringLiteral("password_file %1\nacl_file %2\n")
                                      .arg(passwords, site.broker.path(QStringLiteral("acl"))));
    QFile credentials(site.dir.filePath(QStringLiteral("credentials")));
    QVERIFY(credentials.open(QIODevice::WriteOnly));
    credentials.write("username = node\npassword = node-secret-1\n");
    credentials.close();
    QVERIFY(site.broker.start());
    site.watcher = std::make_unique<Watcher>(site.dir.path());
    QVERIFY(site.watcher->start(
        site.broker.port(), QStringLiteral("korvex/#"), {"watcher", "watcher-secret"}));
    QVERIFY(site.sim.start({"--units", "1", "--port", "0"}));
    QVERIFY(site.node->start(site.configuration(
        QStringLiteral("broker_credentials_file = %1\n").arg(credentials.fileName()))));
    QTRY_VERIFY_WITH_TIMEOUT(site.unit_connected(0), Event_wait::ms);

    // The broker drops the watcher's command: no reply comes (a short wait, for what must not
    // happen), and the node never saw it.
    const Command_answer refused = send_command(site.broker.port(), site.unit_topic(0, "command"),
        R"({"action":"acquire"})", {"watcher", "watcher-secret"}, 3.0);
    QCOMPARE(refused.text, QStringLiteral("no reply"));
    const Command_answer allowed = send_command(site.broker.port(), site.unit_topic(0, "command"),
        R"({"action":"acquire"})", {"operator", "operator-secret"});
    QCOMPARE(result_of(allowed), QStringLiteral("done"));
    QCOMPARE(site.node->log().count(QStringLiteral("command acquire")), 1);
    QVERIFY(!site.node->log().contains(QStringLiteral("node-secret-1")));
    QCOMPARE(result_of(send_command(site.broker.port(), site.unit_topic(0, "command"),
                 R"({"action":"stop"})", {"operator", "operator-secret"})),
        QStringLiteral("done"));
}

void Test_node::tls_with_a_wrong_ca_is_refused()
{
    Site site;
    const QString folder = site.broker.path(QString());
    const QString openssl = QStringLiteral("openssl");
    QVERIFY(run(openssl,
        {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.crt",
            "-days", "2", "-subj", "/CN=korvex test CA"},
        folder));
    QVERIFY(run(openssl,
        {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr",
            "-subj", "/CN=127.0.0.1"},
        folder));
    QFile extensions(site.broker.path(QStringLiteral("san.ext")));
    QVERIFY(extensions.open(QIODevice::WriteOnly));
    extensions.write("subjectAltName=IP:127.0.0.1\n");
    extensions.close();
    QVERIFY(run(openssl,
        {"x509", "-req", "-in", "server.csr", "-CA", "ca.crt", "-CAkey", "ca.key",
            "-CAcreateserial", "-out", "server.crt", "-days", "2", "-extfile", "san.ext"},
        folder));
    QVERIFY(run(openssl,
        {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "other.key", "-out",
            "other.crt", "-days", "2", "-subj", "/CN=someone else"},
        folder));
    site.broker.add_configuration(
        QStringLiteral("cafile %1\ncertfile %2\nkeyfile %3\n")
            .arg(site.broker.path("ca.crt"), site.broker.path("server.crt"),
                site.broker.path("server.key")));
    QVERIFY(site.broker.start());
    QVERIFY(site.sim.start({"--units", "1", "--port", "0"}));

    QVERIFY(site.node->start(site.configuration(
        QStringLiteral("broker_ca_file = %1\n").arg(site.broker.path("other.crt")))));
    QTRY_VERIFY2_WITH_TIMEOUT(site.node->log_has(QStringLiteral("certificate verify failed")),
        qPrintable(site.node->log() + site.broker.log()), Event_wait::ms);
    QVERIFY(!site.node->log_has(QStringLiteral("connected")));
    site.node->kill();

    QVERIFY(site.node->start(site.configuration(
        QStringLiteral("broker_ca_file = %1\n").arg(site.broker.path("ca.crt")))));
    QTRY_VERIFY_WITH_TIMEOUT(site.node->log_has(QStringLiteral("connected")), Event_wait::ms);
    QProcess sub;
    sub.start(QStringLiteral("mosquitto_sub"),
        {"-h", "127.0.0.1", "-p", QString::number(site.broker.port()), "--cafile",
            site.broker.path("ca.crt"), "-t", "korvex/test/online", "-C", "1"});
    QVERIFY(sub.waitForFinished(Event_wait::ms));
    QVERIFY2(sub.readAllStandardOutput().contains("\"online\""), qPrintable(site.broker.log()));
}

QTEST_GUILESS_MAIN(Test_node)
#include "test_node.moc"
