// SPDX-License-Identifier: GPL-3.0-or-later
// korvex-cli through a node's broker: a real broker with logins and an ACL, a real korvex-node
// and the simulator.
#include "tests/link/sim_process.h"
#include "tests/node/node_fixture.h"
#include "tests/support/event_waits.h"

#include <QDir>
#include <QFile>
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

bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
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

    bool start()
    {
        return start_broker() && sim.start({"--units", "1", "--port", "0"}) && start_node();
    }

    bool start_node()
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
                    .arg(credentials, recordings(), sim.units[0].address, sim.units[0].port));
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

QTEST_GUILESS_MAIN(Test_cli_broker)
#include "test_cli_broker.moc"
