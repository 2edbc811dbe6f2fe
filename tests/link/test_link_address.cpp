// SPDX-License-Identifier: GPL-3.0-or-later
// Addresses of the three kinds: which reach the same unit, which are the same as written, and
// how the row names them.
#include "link/link_address.h"

#include <QTest>

namespace {

Link_address at_broker(const QString &host, int port, const QString &prefix, const QString &level,
    const QString &username = {}, const QString &ca_file = {})
{
    Broker_endpoint endpoint;
    endpoint.host = host;
    endpoint.port = port;
    endpoint.username = username;
    endpoint.ca_file = ca_file;
    return Link_address::broker(endpoint, prefix, level);
}

} // namespace

Q_DECLARE_METATYPE(Link_address)

class Test_link_address : public QObject
{
    Q_OBJECT

private slots:
    void kinds_compare_data();
    void kinds_compare();
    void a_broker_address_names_the_unit_and_its_node();
};

void Test_link_address::kinds_compare_data()
{
    QTest::addColumn<Link_address>("a");
    QTest::addColumn<Link_address>("b");
    QTest::addColumn<bool>("same_unit");
    QTest::addColumn<bool>("equal");
    const Link_address unit = at_broker("10.0.0.9", 1883, "korvex/node-a", "10.0.0.7");
    // clang-format off
    QTest::newRow("the same") << unit << at_broker("10.0.0.9", 1883, "korvex/node-a", "10.0.0.7") << true << true;
    QTest::newRow("another login") << unit
        << at_broker("10.0.0.9", 1883, "korvex/node-a", "10.0.0.7", "watcher") << true << false;
    QTest::newRow("with TLS") << unit
        << at_broker("10.0.0.9", 1883, "korvex/node-a", "10.0.0.7", {}, "/etc/ca.pem") << true << false;
    QTest::newRow("another unit") << unit << at_broker("10.0.0.9", 1883, "korvex/node-a", "10.0.0.8") << false << false;
    QTest::newRow("another node") << unit << at_broker("10.0.0.9", 1883, "korvex/node-b", "10.0.0.7") << false << false;
    QTest::newRow("another broker port") << unit
        << at_broker("10.0.0.9", 8883, "korvex/node-a", "10.0.0.7") << false << false;
    QTest::newRow("another broker") << unit
        << at_broker("10.0.0.10", 1883, "korvex/node-a", "10.0.0.7") << false << false;
    QTest::newRow("the unit itself over TCP") << unit << Link_address::ethernet("10.0.0.7") << false << false;
    QTest::newRow("a serial port") << Link_address::serial("/dev/ttyUSB0")
        << at_broker("h", 1883, "korvex/n", "%2Fdev%2FttyUSB0") << false << false;
    QTest::newRow("empty") << at_broker({}, 1883, {}, {}) << at_broker({}, 1883, {}, {}) << false << true;
    // clang-format on
}

void Test_link_address::kinds_compare()
{
    QFETCH(Link_address, a);
    QFETCH(Link_address, b);
    QFETCH(bool, same_unit);
    QFETCH(bool, equal);
    QCOMPARE(a.reaches_same_unit(b), same_unit);
    QCOMPARE(b.reaches_same_unit(a), same_unit);
    QCOMPARE(a == b, equal);
    QCOMPARE(a != b, !equal);
}

void Test_link_address::a_broker_address_names_the_unit_and_its_node()
{
    const Link_address serial = at_broker("10.0.0.9", 1883, "korvex/node-a", "%2Fdev%2FttyUSB0");
    QVERIFY(serial.is_broker());
    QVERIFY(!serial.is_ethernet() && !serial.is_serial());
    QCOMPARE(serial.text(), QStringLiteral("/dev/ttyUSB0 @ node-a"));
    QCOMPARE(serial.node_name(), QStringLiteral("node-a"));
    QCOMPARE(serial.unit_at_node(), QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(serial.topic_prefix(), QStringLiteral("korvex/node-a"));
    QCOMPARE(serial.unit_level(), QStringLiteral("%2Fdev%2FttyUSB0"));
    QCOMPARE(serial.broker_endpoint().text(), QStringLiteral("10.0.0.9:1883"));
    QVERIFY(serial.host().isEmpty() && serial.serial_port().isEmpty());
    QCOMPARE(at_broker("h", 1883, "korvex/b", "10.0.0.7:10002").text(),
        QStringLiteral("10.0.0.7:10002 @ b"));
}

QTEST_GUILESS_MAIN(Test_link_address)
#include "test_link_address.moc"
