// SPDX-License-Identifier: GPL-3.0-or-later
// korvex-cli through a node's broker: a real broker with logins and an ACL, a real korvex-node
// and the simulator.
#include "tests/link/sim_process.h"
#include "tests/support/event_waits.h"
#include "tests/support/node_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <csignal>
#include <sys/stat.h>

namespace {

const QString operator_password = QStringLiteral("operator-secret");
const QString watcher_password = QStringLiteral("watcher-secret");

bool run(const QString &program, const QStringList &arguments, const QString &folder = {})
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    return process.waitForFinished(Event_wait::ms) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

bool write_file(const QString &path, const QByteArray &text, QFile::Permissions permissions)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size()
        && file.setPermissions(permissions);
}

// A broker that knows the node, an operator and a watcher, one simulated unit and its node.
struct Site
{
    QTemporaryDir dir;
    Broker_process broker;
    Sim_process sim;
    Node_process node {dir.path()};

    bool start_broker()
    {
        const QString passwords = broker.path(QStringLiteral("passwords"));
        if (!run(QStringLiteral("mosquitto_passwd"), {"-b", "-c", passwords, "node", "node-secret"})
            || !run(QStringLiteral("mosquitto_passwd"),
                {"-b", passwords, "operator", operator_password})
            || !run(
                QStringLiteral("mosquitto_passwd"), {"-b", passwords, "watcher", watcher_password}))
            return false;
        const QString acl = broker.path(QStringLiteral("acl"));
        if (!QFile::copy(QStringLiteral(KORVEX_SOURCE_DIR "/node/examples/acl"), acl))
            return false;
        broker.add_configuration(
            QStringLiteral("password_file %1\nacl_file %2\n").arg(passwords, acl));
        return broker.start();
    }

    // A CA, a broker certificate it signed for 127.0.0.1, and a CA that signed nothing here;
    // the broker's listener speaks TLS with them.
    bool make_tls_broker()
    {
        const QString folder = broker.path(QString());
        const QString openssl = QStringLiteral("openssl");
        const bool made = run(openssl,
                              {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key",
                                  "-out", "ca.crt", "-days", "2", "-subj", "/CN=korvex test CA"},
                              folder)
            && run(openssl,
                {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out",
                    "server.csr", "-subj", "/CN=127.0.0.1"},
                folder)
            && write_file(broker.path(QStringLiteral("san.ext")), "subjectAltName=IP:127.0.0.1\n",
                QFile::ReadOwner | QFile::WriteOwner)
            && run(openssl,
                {"x509", "-req", "-in", "server.csr", "-CA", "ca.crt", "-CAkey", "ca.key",
                    "-CAcreateserial", "-out", "server.crt", "-days", "2", "-extfile", "san.ext"},
                folder)
            && run(openssl,
                {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "other.key", "-out",
                    "other.crt", "-days", "2", "-subj", "/CN=someone else"},
                folder);
        broker.add_configuration(
            QStringLiteral("cafile %1\ncertfile %2\nkeyfile %3\n")
                .arg(broker.path("ca.crt"), broker.path("server.crt"), broker.path("server.key")));
        return made;
    }

    bool start(const QString &node_extra = {})
    {
        return start_broker() && sim.start({"--units", "1", "--port", "0"})
            && start_node(node_extra);
    }

    bool start_node(const QString &extra = {})
    {
        const QString credentials = dir.filePath(QStringLiteral("credentials"));
        return write_file(credentials, "username = node\npassword = node-secret\n",
                   QFile::ReadOwner | QFile::WriteOwner)
            && node.start(
                QStringLiteral("node_name = test\nbroker_port = %1\n"
                               "broker_credentials_file = %2\nrecording_folder = %3\n"
                               "reconnect_first_ms = 200\nreconnect_longest_ms = 2000\n"
                               "status_interval_s = 2\nunit = %4:%5\n")
                    .arg(broker.port())
                    .arg(credentials, recordings(), sim.units[0].address, sim.units[0].port)
                + extra);
    }

    QString level() const { return sim.units[0].address + QLatin1Char(':') + sim.units[0].port; }
    QString recordings() const { return dir.filePath(QStringLiteral("recordings")); }
    QString url(const QString &user) const
    {
        return QStringLiteral("mqtt://%1@127.0.0.1:%2/korvex/test").arg(user).arg(broker.port());
    }
    // A password file only its owner reads.
    QString password_file(const QString &password)
    {
        const QString path = dir.filePath(QStringLiteral("password-") + password);
        write_file(path, password.toUtf8() + '\n', QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }
    // The unit's link is up at the node once a setting goes through.
    bool set_frequency(int hertz) const
    {
        return command(QStringLiteral(R"({"action":"set","name":"set_frequency","value":"%1"})")
                           .arg(hertz)
                           .toUtf8())
            == QLatin1String("done");
    }
    // The node's one recording, once it holds samples samples.
    Recorded_samples node_recording(int samples) const
    {
        const QStringList files = recording_files(recordings());
        if (files.size() != 1)
            return {};
        Recorded_samples recorded = read_recording(files.first());
        recorded.ok = recorded.ok && recorded.counter.size() == samples;
        return recorded;
    }
    QStringList operator_cli(const QStringList &action) const
    {
        return QStringList {"--broker", url(QStringLiteral("operator")), "--unit", level()}
        + action;
    }
    QString command(const QByteArray &payload) const
    {
        const Command_answer answer
            = send_command(broker.port(), QStringLiteral("korvex/test/%1/command").arg(level()),
                payload, {"operator", operator_password});
        return QJsonDocument::fromJson(answer.text.toUtf8())
            .object()
            .value(QLatin1String("result"))
            .toString();
    }
};

QProcessEnvironment with_password(const QString &password)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KORVEX_BROKER_PASSWORD"), password);
    return environment;
}

// korvex-cli running while the test goes on; its standard output read as it comes.
class Cli_process
{
public:
    explicit Cli_process(const QStringList &arguments,
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
    {
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(KORVEX_CLI_PATH), arguments);
    }
    ~Cli_process()
    {
        process.kill();
        process.waitForFinished();
    }
    Cli_process(const Cli_process &) = delete;
    Cli_process &operator=(const Cli_process &) = delete;

    // Lines of standard output so far.
    QStringList lines()
    {
        out += process.readAllStandardOutput();
        QStringList all = QString::fromUtf8(out).split(QLatin1Char('\n'));
        all.removeLast();
        return all;
    }
    // Whether a line from `at` on contains text; at moves to the first such line.
    bool find(const QString &text, int &at)
    {
        const QStringList all = lines();
        for (int i = qMax(at, 0); i < all.size(); ++i)
            if (all[i].contains(text)) {
                at = i;
                return true;
            }
        return false;
    }
    // The exit code once it ended by itself; -1 when it did not or crashed.
    int finish()
    {
        if (!process.waitForFinished(Event_wait::ms)
            || process.exitStatus() != QProcess::NormalExit)
            return -1;
        return process.exitCode();
    }
    QString errors() { return QString::fromUtf8(process.readAllStandardError()); }
    qint64 pid() const { return process.processId(); }

private:
    QProcess process;
    QByteArray out;
};

} // namespace

class Test_cli_broker : public QObject
{
    Q_OBJECT

private slots:
    void bad_arguments_are_refused_data();
    void bad_arguments_are_refused();
    void watch_follows_the_unit_the_node_and_the_broker();
    void watch_ends_when_the_login_is_refused();
    void watch_over_tls_checks_the_broker();
    void acquire_records_what_the_node_records_data();
    void acquire_records_what_the_node_records();
    void node_offline_during_acquire_is_no_success();
    void batches_the_broker_lost_are_no_success();
    void run_and_info_as_far_as_the_node_goes();
    void a_watcher_may_not_acquire();
};

void Test_cli_broker::bad_arguments_are_refused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("said");
    const QString url = QStringLiteral("mqtt://operator@127.0.0.1/korvex/node-a");
    // clang-format off
    QTest::newRow("password in the URL") << QStringList {"--broker", "mqtt://operator:secret@127.0.0.1/korvex/a", "watch", "u"} << "holds a password";
    QTest::newRow("no topic prefix") << QStringList {"--broker", "mqtt://127.0.0.1", "watch", "u"} << "topic prefix";
    QTest::newRow("empty level") << QStringList {"--broker", "mqtt://127.0.0.1/korvex//a", "watch", "u"} << "topic prefix";
    QTest::newRow("wildcard") << QStringList {"--broker", "mqtt://127.0.0.1/korvex/+", "watch", "u"} << "topic prefix";
    QTest::newRow("other scheme") << QStringList {"--broker", "http://127.0.0.1/korvex/a", "watch", "u"} << "not a broker URL";
    QTest::newRow("port out of range") << QStringList {"--broker", "mqtt://127.0.0.1:70000/korvex/a", "watch", "u"} << "not a broker URL";
    QTest::newRow("TLS without a CA") << QStringList {"--broker", "mqtts://127.0.0.1/korvex/a", "watch", "u"} << "needs --ca";
    QTest::newRow("CA without TLS") << QStringList {"--broker", url, "--ca", "/etc/hostname", "watch", "u"} << "goes with an mqtts";
    QTest::newRow("no unit") << QStringList {"--broker", url, "info"} << "needs the unit";
    QTest::newRow("SD card") << QStringList {"--broker", url, "--unit", "u", "sd-list"} << "need a direct link";
    QTest::newRow("command not covered") << QStringList {"--broker", url, "--unit", "u", "run", "4"} << "do not cover 4";
    QTest::newRow("port beside the URL") << QStringList {"--broker", url, "--port", "1884", "watch", "u"} << "part of its URL";
    QTest::newRow("watch of a direct link") << QStringList {"--tcp", "127.0.0.1", "watch", "u"} << "Usage";
    QTest::newRow("password file missing") << QStringList {"--broker", url, "--password-file", "/nonexistent/pw", "watch", "u"} << "cannot read the password file";
    QTest::newRow("password file a folder") << QStringList {"--broker", url, "--password-file", "/tmp", "watch", "u"} << "not a regular file";
    QTest::newRow("password file others read") << QStringList {"--broker", url, "--password-file", "@readable", "watch", "u"} << "chmod 600";
    QTest::newRow("password file a FIFO") << QStringList {"--broker", url, "--password-file", "@fifo", "watch", "u"} << "not a regular file";
    // clang-format on
}

void Test_cli_broker::bad_arguments_are_refused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, said);
    QTemporaryDir dir;
    const QString readable = dir.filePath(QStringLiteral("readable"));
    QVERIFY(write_file(readable, "secret\n",
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    arguments.replaceInStrings(QStringLiteral("@readable"), readable);
    arguments.replaceInStrings(QStringLiteral("@fifo"), fifo);

    Cli_process cli(arguments);
    QCOMPARE(cli.finish(), 1);
    const QString text = cli.errors();
    QVERIFY2(text.contains(said), qPrintable(text));
    // Nothing from the password file is told.
    QVERIFY(!text.contains(QLatin1String("secret\n")));
}

void Test_cli_broker::watch_follows_the_unit_the_node_and_the_broker()
{
    Site site;
    QVERIFY(site.start());
    // By the unit's name, as the node announces it.
    Cli_process watch({"--broker", site.url("watcher"), "--password-file",
        site.password_file(watcher_password), "watch", "KORVEX-01"});
    const QString unit = site.level() + QStringLiteral(" link connected");
    int at = 0;
    QTRY_VERIFY_WITH_TIMEOUT(
        watch.find(unit + QStringLiteral(", not acquiring"), at), Event_wait::ms);

    QCOMPARE(site.command(R"({"action":"acquire"})"), QStringLiteral("done"));
    QTRY_VERIFY_WITH_TIMEOUT(
        watch.find(unit + QStringLiteral(", acquiring at"), at), Event_wait::ms);
    QCOMPARE(site.command(R"({"action":"stop"})"), QStringLiteral("done"));
    QTRY_VERIFY_WITH_TIMEOUT(
        watch.find(unit + QStringLiteral(", not acquiring"), at), Event_wait::ms);

    // The node's last will, then the broker gone and back, then the node back: the watch waits
    // through all of it.
    site.node.kill();
    QTRY_VERIFY_WITH_TIMEOUT(
        watch.find(QStringLiteral("the node test is offline"), at), Event_wait::ms);
    site.broker.kill();
    QTRY_VERIFY_WITH_TIMEOUT(
        watch.find(QStringLiteral("the broker is unreachable"), at), Event_wait::ms);
    QVERIFY(site.broker.start());
    QTRY_VERIFY_WITH_TIMEOUT(watch.find(QStringLiteral("broker connected"), at), Event_wait::ms);
    QVERIFY(site.start_node());
    QTRY_VERIFY_WITH_TIMEOUT(watch.find(QStringLiteral("node test online"), at), Event_wait::ms);
    QTRY_VERIFY_WITH_TIMEOUT(watch.find(unit, at), Event_wait::ms);

    // Every line starts with its time.
    for (const QString &line : watch.lines())
        QVERIFY2(QDateTime::fromString(line.section(QLatin1Char(' '), 0, 0), Qt::ISODateWithMs)
                     .isValid(),
            qPrintable(line));
    ::kill(pid_t(watch.pid()), SIGINT);
    QCOMPARE(watch.finish(), 0);
    QCOMPARE(site.node.stop(), 0);
}

void Test_cli_broker::watch_ends_when_the_login_is_refused()
{
    Site site;
    QVERIFY(site.start_broker());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KORVEX_BROKER_PASSWORD"), QStringLiteral("wrong"));
    Cli_process watch({"--broker", site.url("watcher"), "watch", "u"}, environment);
    QCOMPARE(watch.finish(), 2);
    const QString text = watch.errors();
    QVERIFY2(text.contains(QLatin1String("refused the login")), qPrintable(text));
    QVERIFY(!text.contains(QLatin1String("wrong")));
}

void Test_cli_broker::watch_over_tls_checks_the_broker()
{
    Site site;
    QVERIFY(site.make_tls_broker());
    QVERIFY(site.start(QStringLiteral("broker_ca_file = %1\n").arg(site.broker.path("ca.crt"))));
    const QString url
        = QStringLiteral("mqtts://watcher@127.0.0.1:%1/korvex/test").arg(site.broker.port());
    const QString password = site.password_file(watcher_password);
    Cli_process trusted({"--broker", url, "--ca", site.broker.path("ca.crt"), "--password-file",
        password, "watch", site.level()});
    int at = 0;
    QTRY_VERIFY_WITH_TIMEOUT(
        trusted.find(site.level() + QStringLiteral(" link connected"), at), Event_wait::ms);

    // A broker that CA did not sign is never logged in to, and the watch says why it waits.
    Cli_process other({"--broker", url, "--ca", site.broker.path("other.crt"), "--password-file",
        password, "watch", site.level()});
    int refused = 0;
    QTRY_VERIFY_WITH_TIMEOUT(
        other.find(QStringLiteral("the broker is unreachable"), refused), Event_wait::ms);
    int connected = 0;
    QVERIFY(!other.find(QStringLiteral("broker connected"), connected));
    ::kill(pid_t(other.pid()), SIGTERM);
    QCOMPARE(other.finish(), 0);
    ::kill(pid_t(trusted.pid()), SIGTERM);
    QCOMPARE(trusted.finish(), 0);
}

void Test_cli_broker::acquire_records_what_the_node_records_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("recording file") << QStringLiteral("h5");
    QTest::newRow("tab-separated") << QStringLiteral("tsv");
}

void Test_cli_broker::acquire_records_what_the_node_records()
{
    QFETCH(QString, suffix);
    Site site;
    QVERIFY(site.start());
    const int rate = 1000;
    QTRY_VERIFY_WITH_TIMEOUT(site.set_frequency(rate), Event_wait::ms);
    const QString file = site.dir.filePath(QStringLiteral("trace.") + suffix);
    Cli_process cli(site.operator_cli({"acquire", "--seconds", "1.5", "--out", file}),
        with_password(operator_password));
    QCOMPARE(cli.finish(), 0);

    QVector<quint64> counter;
    QVector<double> current;
    QVector<double> seconds;
    if (suffix == QLatin1String("h5")) {
        const Recorded_samples recorded = read_recording(file);
        QVERIFY(recorded.ok);
        counter = recorded.counter;
        current = recorded.current;
    } else {
        QFile text(file);
        QVERIFY(text.open(QIODevice::ReadOnly));
        const QByteArrayList lines = text.readAll().split('\n');
        // The unit's channels follow, as in a direct acquire.
        QVERIFY(lines.first().startsWith("time_s\tcurrent_A"));
        const int columns = lines.first().count('\t') + 1;
        for (const QByteArray &line : lines.mid(1, lines.size() - 2)) {
            const QByteArrayList fields = line.split('\t');
            QCOMPARE(fields.size(), columns);
            seconds.append(fields[0].toDouble());
            current.append(fields[1].toDouble());
        }
    }
    QVERIFY(current.size() > rate);
    QVERIFY(cli.errors().contains(QStringLiteral("%1 samples").arg(current.size())));

    // Every sample the node recorded, in order, with the same value and time.
    Recorded_samples node;
    QTRY_VERIFY_WITH_TIMEOUT((node = site.node_recording(current.size())).ok, Event_wait::ms);
    for (int i = 0; i < current.size(); ++i) {
        QCOMPARE(current[i], node.current[i]);
        if (!counter.isEmpty())
            QCOMPARE(counter[i], node.counter[i]);
        else
            QCOMPARE(seconds[i], node.counter[i] == 1 ? 0.0 : double(node.counter[i]) / rate);
    }
    QCOMPARE(site.node.stop(), 0);
}

void Test_cli_broker::node_offline_during_acquire_is_no_success()
{
    Site site;
    QVERIFY(site.start());
    QTRY_VERIFY_WITH_TIMEOUT(site.set_frequency(1000), Event_wait::ms);
    const QString file = site.dir.filePath(QStringLiteral("trace.tsv"));
    Cli_process cli(site.operator_cli({"acquire", "--seconds", "600", "--out", file}),
        with_password(operator_password));
    // Samples come; then the node dies and its last will comes instead.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(file).size() > 1000, Event_wait::ms);
    site.node.kill();
    QCOMPARE(cli.finish(), 2);
    const QString said = cli.errors();
    QVERIFY2(said.contains(QLatin1String("offline")), qPrintable(said));
}

void Test_cli_broker::batches_the_broker_lost_are_no_success()
{
    Site site;
    QVERIFY(site.start(QStringLiteral("publish_queue_kb = 64\n")));
    QTRY_VERIFY_WITH_TIMEOUT(site.set_frequency(100000), Event_wait::ms);
    const QString file = site.dir.filePath(QStringLiteral("trace.tsv"));
    Cli_process cli(site.operator_cli({"acquire", "--seconds", "600", "--out", file}),
        with_password(operator_password));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(file).size() > 100000, Event_wait::ms);
    // The broker stops reading: the node's queue fills and it drops batches from publishing.
    QVERIFY(::kill(pid_t(site.broker.pid()), SIGSTOP) == 0);
    QTRY_VERIFY_WITH_TIMEOUT(
        site.node.log_has(QStringLiteral("publishing fell behind")), Event_wait::ms);
    QVERIFY(::kill(pid_t(site.broker.pid()), SIGCONT) == 0);
    const qint64 before = QFileInfo(file).size();
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(file).size() > before + 100000, Event_wait::ms);
    ::kill(pid_t(cli.pid()), SIGINT);
    QCOMPARE(cli.finish(), 8);
    const QString said = cli.errors();
    QVERIFY2(said.contains(QLatin1String("did not come through the broker")), qPrintable(said));
}

void Test_cli_broker::run_and_info_as_far_as_the_node_goes()
{
    Site site;
    QVERIFY(site.start());
    QTRY_VERIFY_WITH_TIMEOUT(site.set_frequency(1000), Event_wait::ms);
    Cli_process set(site.operator_cli({"run", "6=500"}), with_password(operator_password));
    QCOMPARE(set.finish(), 0);
    // By its name, from the status the node published after the change.
    Cli_process info(
        {"--broker", site.url(QStringLiteral("watcher")), "--unit", "KORVEX-01", "info"},
        with_password(watcher_password));
    QCOMPARE(info.finish(), 0);
    const QJsonObject record
        = QJsonDocument::fromJson(info.lines().join(QLatin1Char('\n')).toUtf8()).object();
    QCOMPARE(record.value(QLatin1String("frequency")).toString().toDouble(), 500.0);
    QCOMPARE(record.value(QLatin1String("korvex_name")).toString(), QStringLiteral("KORVEX-01"));

    // The unit keeps no such rate: the node says so, and so does the exit status.
    Cli_process refused(site.operator_cli({"run", "6=-5"}), with_password(operator_password));
    QCOMPARE(refused.finish(), 9);
    QVERIFY(refused.errors().contains(QLatin1String("refused")));
}

void Test_cli_broker::a_watcher_may_not_acquire()
{
    Site site;
    QVERIFY(site.start());
    QTRY_VERIFY_WITH_TIMEOUT(site.set_frequency(1000), Event_wait::ms);
    Cli_process cli(
        {"--broker", site.url(QStringLiteral("watcher")), "--unit", site.level(), "acquire",
            "--seconds", "1", "--out", site.dir.filePath(QStringLiteral("trace.tsv"))},
        with_password(watcher_password));
    QCOMPARE(cli.finish(), 3);
    QVERIFY(recording_files(site.recordings()).isEmpty());
}

QTEST_GUILESS_MAIN(Test_cli_broker)
#include "test_cli_broker.moc"
