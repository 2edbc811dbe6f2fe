// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/viewer_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QtTest>

// The remembered rows as the settings store holds them: a store written by earlier versions of
// the program restores, what this one writes is in the same form, and a row of a kind of address
// this program does not know is refused instead of being taken for one it knows.
class Test_remembered_rows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void rows_in_the_stored_form_restore();
    void rows_of_an_unknown_kind_are_refused();
    void rows_written_keep_the_stored_form();
    void kinds_are_known_by_their_exact_names_data();
    void kinds_are_known_by_their_exact_names();

private:
    QList<Remembered_unit> restored;
};

namespace {

Remembered_unit tcp_unit(const QString &host)
{
    Remembered_unit unit;
    unit.kind = Address_kind::tcp;
    unit.host_address = host;
    return unit;
}

Remembered_unit serial_unit(const QString &port)
{
    Remembered_unit unit;
    unit.kind = Address_kind::serial;
    unit.port_name = port;
    return unit;
}

} // namespace

void Test_remembered_rows::initTestCase()
{
    // Written as a file before anything in this process opens the store, so that nothing read
    // it earlier: rows as the program has stored them, among them kinds it does not know.
    const QString path = Viewer_settings().file_name();
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[General]\n"
               "connectUnitsAtStart=false\n"
               "\n"
               "[unitRows]\n"
               "1\\address=192.168.0.10\n"
               "1\\link=tcp\n"
               "1\\serialPort=\n"
               "2\\address=\n"
               "2\\link=serial\n"
               "2\\serialPort=/dev/ttyUSB0\n"
               "3\\address=10.0.0.3\n"
               "3\\link=usb\n"
               "3\\serialPort=/dev/ttyUSB1\n"
               "4\\address=10.0.0.4\n"
               "4\\link=TCP\n"
               "4\\serialPort=\n"
               "5\\address=10.0.0.5\n"
               "5\\serialPort=\n"
               "6\\address=10.0.0.6\n"
               "6\\link=\n"
               "7\\address=\n"
               "7\\link=tcp\n"
               "7\\serialPort=/dev/ttyUSB2\n"
               "8\\address=192.168.0.11\n"
               "8\\link=tcp\n"
               "8\\serialPort=\n"
               "size=8\n");
    file.close();
    restored = Viewer_settings().unit_rows();
}

void Test_remembered_rows::rows_in_the_stored_form_restore()
{
    QVERIFY(restored.contains(tcp_unit("192.168.0.10")));
    QVERIFY(restored.contains(serial_unit("/dev/ttyUSB0")));
    QVERIFY(restored.contains(tcp_unit("192.168.0.11")));
    // In the order stored.
    QCOMPARE(restored.indexOf(tcp_unit("192.168.0.10")), 0);
    QCOMPARE(restored.indexOf(serial_unit("/dev/ttyUSB0")), 1);
    QCOMPARE(restored.last(), tcp_unit("192.168.0.11"));
}

void Test_remembered_rows::rows_of_an_unknown_kind_are_refused()
{
    // "usb", "TCP", no kind at all, an empty kind: none of them is restored, and in particular
    // none as a TCP row of the host it names; a TCP row without a host is left out too.
    QCOMPARE(restored,
        (QList<Remembered_unit> {
            tcp_unit("192.168.0.10"), serial_unit("/dev/ttyUSB0"), tcp_unit("192.168.0.11")}));
    for (const Remembered_unit &unit : restored)
        QVERIFY2(
            !unit.host_address.startsWith(QLatin1String("10.0.0.")), qPrintable(unit.host_address));
    QCOMPARE(Viewer_settings().stored_unit_rows(), 8);
}

void Test_remembered_rows::rows_written_keep_the_stored_form()
{
    const QList<Remembered_unit> rows {
        serial_unit("/dev/ttyACM0"), tcp_unit("172.16.0.1"), serial_unit("/dev/ttyS0")};
    QVERIFY(Viewer_settings().set_unit_rows(rows));
    QCOMPARE(Viewer_settings().unit_rows(), rows);
    QCOMPARE(Viewer_settings().unit_rows(2), rows.mid(0, 2));

    // Key for key what earlier versions wrote and read, so they restore these rows too.
    QSettings store(Viewer_settings::organisation, Viewer_settings::application);
    QCOMPARE(store.beginReadArray(QStringLiteral("unitRows")), 3);
    const QStringList kinds {"serial", "tcp", "serial"};
    for (int i = 0; i < 3; ++i) {
        store.setArrayIndex(i);
        QCOMPARE(store.value(QStringLiteral("link")).toString(), kinds[i]);
        QCOMPARE(store.value(QStringLiteral("address")).toString(), rows[i].host_address);
        QCOMPARE(store.value(QStringLiteral("serialPort")).toString(), rows[i].port_name);
    }
    store.endArray();
}

void Test_remembered_rows::kinds_are_known_by_their_exact_names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("known");
    QTest::addColumn<int>("kind");
    // clang-format off
    QTest::newRow("tcp")          << "tcp"    << true  << int(Address_kind::tcp);
    QTest::newRow("serial")       << "serial" << true  << int(Address_kind::serial);
    QTest::newRow("broker")       << "broker" << true  << int(Address_kind::broker);
    QTest::newRow("another kind") << "usb"    << false << 0;
    QTest::newRow("capitals")     << "TCP"    << false << 0;
    QTest::newRow("blank after")  << "tcp "   << false << 0;
    QTest::newRow("empty")        << ""       << false << 0;
    // clang-format on
}

void Test_remembered_rows::kinds_are_known_by_their_exact_names()
{
    QFETCH(QString, name);
    QFETCH(bool, known);
    QFETCH(int, kind);
    const std::optional<Address_kind> found = address_kind_named(name);
    QCOMPARE(found.has_value(), known);
    if (known) {
        QCOMPARE(int(*found), kind);
        QCOMPARE(address_kind_name(*found), name);
    }
}

QTEST_GUILESS_MAIN(Test_remembered_rows)
#include "test_remembered_rows.moc"
