// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/viewer_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QtTest>

// Remembered rows of units reached through a broker: what is stored comes back field for field,
// no password is ever among the keys, and an entry that lacks or spoils what reaching the unit
// needs is refused rather than taken for another row or kind.
class Test_remembered_broker_rows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void complete_entries_restore();
    void broken_entries_are_refused();
    void rows_written_come_back_without_a_password();

private:
    QList<Remembered_unit> restored;
};

namespace {

Remembered_unit broker_unit(const QString &host, int port, const QString &prefix,
    const QString &level, const QString &username = {}, const QString &ca_file = {})
{
    Remembered_unit unit;
    unit.kind = Address_kind::broker;
    unit.host_address = host;
    unit.broker_port = port;
    unit.topic_prefix = prefix;
    unit.unit_level = level;
    unit.username = username;
    unit.ca_file = ca_file;
    return unit;
}

Remembered_unit tcp_unit(const QString &host)
{
    Remembered_unit unit;
    unit.kind = Address_kind::tcp;
    unit.host_address = host;
    return unit;
}

// One stored entry, its keys in the store's own form.
QByteArray entry(int index, const QList<QPair<QByteArray, QByteArray>> &keys)
{
    QByteArray text;
    for (const auto &key : keys)
        text += QByteArray::number(index) + '\\' + key.first + '=' + key.second + '\n';
    return text;
}

QList<QPair<QByteArray, QByteArray>> broker_keys(const QByteArray &port, const QByteArray &prefix,
    const QByteArray &level, const QByteArray &host = "broker.lab")
{
    return {{"link", "broker"}, {"address", host}, {"brokerPort", port}, {"topicPrefix", prefix},
        {"unitLevel", level}, {"username", "operator"}, {"caFile", "/etc/korvex/ca.pem"}};
}

} // namespace

void Test_remembered_broker_rows::initTestCase()
{
    // Written before anything in this process opens the store, as in the rows' other test.
    const QString path = Viewer_settings().file_name();
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QByteArray text = "[unitRows]\n";
    int i = 0;
    text += entry(++i, broker_keys("1883", "korvex/node-a", "10.0.0.7"));
    // Each of these spoils one thing a broker row needs.
    text += entry(++i, broker_keys("70000", "korvex/node-a", "10.0.0.8"));
    text += entry(++i, broker_keys("0", "korvex/node-a", "10.0.0.9"));
    text += entry(++i, broker_keys("18x3", "korvex/node-a", "10.0.0.10"));
    text += entry(++i, broker_keys("", "korvex/node-a", "10.0.0.11"));
    text += entry(++i, broker_keys("1883", "", "10.0.0.12"));
    text += entry(++i, broker_keys("1883", "korvex/#", "10.0.0.13"));
    text += entry(++i, broker_keys("1883", "korvex/+", "10.0.0.14"));
    text += entry(++i, broker_keys("1883", "korvex/node-a", ""));
    text += entry(++i, broker_keys("1883", "korvex/node-a", "10.0.0.15/status"));
    text += entry(++i, broker_keys("1883", "korvex/node-a", "#"));
    text += entry(++i, broker_keys("1883", "korvex/node-a/", "10.0.0.16"));
    text += entry(++i, broker_keys("1883", "korvex/node-a", "10.0.0.17", ""));
    // The kind's name exactly, and broker keys on a row of another kind change nothing.
    text += entry(++i,
        {{"link", "Broker"}, {"address", "10.0.0.18"}, {"brokerPort", "1883"},
            {"topicPrefix", "korvex/node-a"}, {"unitLevel", "10.0.0.18"}});
    text += entry(++i,
        {{"link", "tcp"}, {"address", "192.168.0.10"}, {"brokerPort", "1883"},
            {"topicPrefix", "korvex/node-a"}, {"unitLevel", "x"}});
    text += entry(++i, broker_keys("8883", "site/korvex/node-b", "%2Fdev%2FttyUSB0"));
    text += "size=" + QByteArray::number(i) + '\n';
    file.write(text);
    file.close();
    restored = Viewer_settings().unit_rows();
}

void Test_remembered_broker_rows::complete_entries_restore()
{
    QVERIFY(restored.size() >= 2);
    QCOMPARE(restored.first(),
        broker_unit(
            "broker.lab", 1883, "korvex/node-a", "10.0.0.7", "operator", "/etc/korvex/ca.pem"));
    QCOMPARE(restored.last(),
        broker_unit("broker.lab", 8883, "site/korvex/node-b", "%2Fdev%2FttyUSB0", "operator",
            "/etc/korvex/ca.pem"));
}

void Test_remembered_broker_rows::broken_entries_are_refused()
{
    const QList<Remembered_unit> expected {broker_unit("broker.lab", 1883, "korvex/node-a",
                                               "10.0.0.7", "operator", "/etc/korvex/ca.pem"),
        tcp_unit("192.168.0.10"),
        broker_unit("broker.lab", 8883, "site/korvex/node-b", "%2Fdev%2FttyUSB0", "operator",
            "/etc/korvex/ca.pem")};
    QCOMPARE(restored, expected);
    QCOMPARE(Viewer_settings().stored_unit_rows(), 16);
}

void Test_remembered_broker_rows::rows_written_come_back_without_a_password()
{
    const QList<Remembered_unit> rows {tcp_unit("172.16.0.1"),
        broker_unit("10.1.1.1", 8883, "korvex/node-c", "10.0.0.30", "watcher", "/tmp/ca.pem"),
        broker_unit("broker", 1883, "korvex/node-d", "%2Fdev%2FttyACM0")};
    QVERIFY(Viewer_settings().set_unit_rows(rows));
    QCOMPARE(Viewer_settings().unit_rows(), rows);

    QSettings store(Viewer_settings::organisation, Viewer_settings::application);
    QCOMPARE(store.beginReadArray(QStringLiteral("unitRows")), 3);
    store.setArrayIndex(0);
    // A row of another kind keeps the keys earlier versions wrote, and no more.
    QCOMPARE(store.childKeys(), (QStringList {"address", "link", "serialPort"}));
    store.setArrayIndex(1);
    QCOMPARE(store.value(QStringLiteral("link")).toString(), QString("broker"));
    QCOMPARE(store.value(QStringLiteral("address")).toString(), QString("10.1.1.1"));
    QCOMPARE(store.value(QStringLiteral("brokerPort")).toInt(), 8883);
    QCOMPARE(store.value(QStringLiteral("caFile")).toString(), QString("/tmp/ca.pem"));
    QCOMPARE(store.value(QStringLiteral("username")).toString(), QString("watcher"));
    QCOMPARE(store.value(QStringLiteral("topicPrefix")).toString(), QString("korvex/node-c"));
    QCOMPARE(store.value(QStringLiteral("unitLevel")).toString(), QString("10.0.0.30"));
    for (const QString &key : store.childKeys())
        QVERIFY2(!key.contains(QLatin1String("pass"), Qt::CaseInsensitive), qPrintable(key));
    store.endArray();
}

QTEST_GUILESS_MAIN(Test_remembered_broker_rows)
#include "test_remembered_broker_rows.moc"
