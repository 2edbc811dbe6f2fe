// SPDX-License-Identifier: GPL-3.0-or-later
// What a node's configuration file may say, and how a unit's address becomes one topic level.
#include "link/link_address.h"
#include "node/node_config.h"
#include "node/topic_names.h"

#include <QTemporaryDir>
#include <QTest>

class Test_node_config : public QObject
{
    Q_OBJECT

private slots:
    void unit_address_is_one_topic_level_data();
    void unit_address_is_one_topic_level();
    void configuration_refused_data();
    void configuration_refused();
    void configuration_defaults();
    void credentials_never_repeat_the_password();
};

void Test_node_config::unit_address_is_one_topic_level_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("level");
    // clang-format off
    QTest::newRow("host") << "192.168.1.50" << "192.168.1.50";
    QTest::newRow("default port left out") << "192.168.1.50:10001" << "192.168.1.50";
    QTest::newRow("other port") << "unit-4.lab:10002" << "unit-4.lab:10002";
    QTest::newRow("serial slashes") << "serial:/dev/ttyUSB0" << "%2Fdev%2FttyUSB0";
    QTest::newRow("serial wildcards") << "serial:/dev/a+b#c" << "%2Fdev%2Fa%2Bb%23c";
    QTest::newRow("serial percent") << "serial:/dev/%41" << "%2Fdev%2F%2541";
    // clang-format on
}

void Test_node_config::unit_address_is_one_topic_level()
{
    QFETCH(QString, unit);
    QFETCH(QString, level);
    Link_address address;
    QVERIFY(parse_unit_address(unit, address));
    QCOMPARE(unit_topic_level(address), level);
    for (QChar c : {QLatin1Char('/'), QLatin1Char('+'), QLatin1Char('#')})
        QVERIFY(!unit_topic_level(address).contains(c));
}

void Test_node_config::configuration_refused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("why");
    const QString base
        = QStringLiteral("node_name = n\nrecording_folder = /tmp\nunit = 10.0.0.1\n");
    // clang-format off
    QTest::newRow("no name") << "recording_folder = /tmp\nunit = a\n" << "node_name is missing";
    QTest::newRow("name with slash") << "node_name = a/b\n" << "line 1: node_name must be";
    QTest::newRow("name with wildcard") << "node_name = a+\n" << "line 1: node_name must be";
    QTest::newRow("prefix with wildcard") << base + "topic_prefix = korvex/#\n" << "line 4: topic_prefix";
    QTest::newRow("prefix empty level") << base + "topic_prefix = korvex//x\n" << "line 4: topic_prefix";
    QTest::newRow("no unit") << "node_name = n\nrecording_folder = /tmp\n" << "no unit is listed";
    QTest::newRow("unit twice") << base + "unit = 10.0.0.1:10001\n" << "line 4: unit \"10.0.0.1:10001\" is listed twice";
    QTest::newRow("unit port") << base + "unit = host:99999\n" << "line 4: unit \"host:99999\" is no";
    QTest::newRow("unit shell") << base + "unit = a;rm\n" << "line 4: unit";
    QTest::newRow("broker port") << base + "broker_port = 0\n" << "line 4: broker_port";
    QTest::newRow("unknown key") << base + "brokr_host = x\n" << "line 4: unknown key \"brokr_host\"";
    QTest::newRow("no equals") << base + "unit 10.0.0.2\n" << "line 4: no \"key = value\"";
    // clang-format on
}

void Test_node_config::configuration_refused()
{
    QFETCH(QString, text);
    QFETCH(QString, why);
    Node_config config;
    QString told;
    QVERIFY(!parse_node_config(text, config, told));
    QVERIFY2(told.startsWith(why), qPrintable(told));
}

void Test_node_config::configuration_defaults()
{
    Node_config config;
    QString why;
    QVERIFY2(
        parse_node_config(QStringLiteral("# comment\n node_name = rack-1 \nrecording_folder = /r\n"
                                         "unit = serial:/dev/ttyUSB0\nunit = 10.0.0.2\n"),
            config, why),
        qPrintable(why));
    QCOMPARE(config.topic_prefix, QStringLiteral("korvex/rack-1"));
    QCOMPARE(config.units.size(), 2);
    QVERIFY(!config.units[0].is_ethernet());
    QCOMPARE(config.broker_port, 1883);
    QVERIFY(config.publish_samples);
}

void Test_node_config::credentials_never_repeat_the_password()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("credentials"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("username = node\nsecret-on-a-wrong-line\n");
    file.close();
    Broker_credentials credentials;
    QString why;
    QVERIFY(!read_broker_credentials(path, credentials, why));
    QVERIFY(!why.contains(QLatin1String("secret")));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("username = node\npassword = p = q\n");
    file.close();
    QVERIFY(read_broker_credentials(path, credentials, why));
    QCOMPARE(credentials.password, QStringLiteral("p = q"));
}

QTEST_GUILESS_MAIN(Test_node_config)
#include "test_node_config.moc"
