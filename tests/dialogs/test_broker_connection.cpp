// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/broker_unit_picker.h"
#include "dialogs/new_connection_dialog.h"

#include "tests/support/event_waits.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// The connection dialog's third way, a broker: the three ways stay exclusive, what is typed is
// checked before the broker is asked (a refusal says what is wrong and keeps the dialog), a
// broker address presets the fields, and after OK the list of announced units opens.
class Test_broker_connection : public QObject
{
    Q_OBJECT

private slots:
    void three_ways_stay_exclusive();
    void typed_broker_is_checked_data();
    void typed_broker_is_checked();
    void preset_broker_address();
    void cancelled_list_keeps_the_dialog();

private:
    template<typename T>
    static T *child(QWidget &dialog, const char *name)
    {
        return dialog.findChild<T *>(QString::fromLatin1(name));
    }
    static void type(QLineEdit *edit, const QString &text)
    {
        edit->clear();
        QTest::keyClicks(edit, text);
    }
};

void Test_broker_connection::three_ways_stay_exclusive()
{
    New_connection_dialog dialog;
    auto *ethernet = child<QGroupBox>(dialog, "groupBox_Ethernet");
    auto *serial = child<QGroupBox>(dialog, "groupBox_Serial");
    auto *broker = child<QGroupBox>(dialog, "groupBox_Broker");
    QVERIFY(broker && !broker->isChecked());
    QVERIFY(!child<QLineEdit>(dialog, "lineEdit_broker_host")->isEnabled());
    broker->setChecked(true);
    QVERIFY(dialog.is_broker());
    QVERIFY(!ethernet->isChecked());
    QVERIFY(!serial->isChecked());
    QVERIFY(child<QLineEdit>(dialog, "lineEdit_broker_host")->isEnabled());
    // Unchecked, the broker gives way to Ethernet; serial takes over from it again.
    broker->setChecked(false);
    QVERIFY(ethernet->isChecked());
    serial->setChecked(true);
    QVERIFY(!ethernet->isChecked());
    broker->setChecked(true);
    QVERIFY(!serial->isChecked());
    QVERIFY(!ethernet->isChecked());
    dialog.setConnection(true, "10.0.0.1", {});
    QVERIFY(!dialog.is_broker());
    QVERIFY(dialog.isEthernet());
}

void Test_broker_connection::typed_broker_is_checked_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("ca_file"); // "-": no TLS; names below stand for prepared files
    QTest::addColumn<QString>("refusal"); // empty: accepted, the list of units opens
    // clang-format off
    QTest::newRow("name")                 << "broker.lab"   << "1883"  << "-"        << "";
    QTest::newRow("IPv4 address")         << "10.0.0.7"     << "8883"  << "-"        << "";
    QTest::newRow("IPv6 address")         << "::1"          << "1"     << "-"        << "";
    QTest::newRow("TLS, readable CA")     << "broker"       << "65535" << "ca.pem"   << "";
    QTest::newRow("no address")           << ""             << "1883"  << "-"        << "Give the broker's address.";
    QTest::newRow("blank in the name")    << "broker lab"   << "1883"  << "-"
        << "\"broker lab\" is not a host name or an IP address.";
    QTest::newRow("mistyped IP address")  << "10.0.0.300"   << "1883"  << "-"
        << "\"10.0.0.300\" is not a host name or an IP address.";
    QTest::newRow("slash in the name")    << "broker/x"     << "1883"  << "-"
        << "\"broker/x\" is not a host name or an IP address.";
    QTest::newRow("port 0")               << "broker"       << "0"     << "-"
        << "The port is a whole number from 1 to 65535.";
    QTest::newRow("port too large")       << "broker"       << "70000" << "-"
        << "The port is a whole number from 1 to 65535.";
    QTest::newRow("no port")              << "broker"       << ""      << "-"
        << "The port is a whole number from 1 to 65535.";
    QTest::newRow("TLS without CA file")  << "broker"       << "8883"  << ""         << "Choose the CA file for TLS.";
    QTest::newRow("CA file missing")      << "broker"       << "8883"  << "missing"
        << "The CA file %1 is not a file this program can read.";
    QTest::newRow("CA file a FIFO")       << "broker"       << "8883"  << "fifo"
        << "The CA file %1 is not a file this program can read.";
    QTest::newRow("CA file a folder")     << "broker"       << "8883"  << "folder"
        << "The CA file %1 is not a file this program can read.";
    // clang-format on
}

void Test_broker_connection::typed_broker_is_checked()
{
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(QString, ca_file);
    QFETCH(QString, refusal);
    QTemporaryDir files;
    QString ca_path;
    if (ca_file != "-" && !ca_file.isEmpty()) {
        ca_path = files.filePath(ca_file);
        if (ca_file == "ca.pem") {
            QFile pem(ca_path);
            QVERIFY(pem.open(QIODevice::WriteOnly));
            pem.write("-----BEGIN CERTIFICATE-----\n");
        } else if (ca_file == "fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(ca_path).constData(), 0600), 0);
        } else if (ca_file == "folder") {
            QVERIFY(QDir().mkdir(ca_path));
        }
    }

    New_connection_dialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, Event_wait::ms));
    child<QGroupBox>(dialog, "groupBox_Broker")->setChecked(true);
    type(child<QLineEdit>(dialog, "lineEdit_broker_host"), host);
    type(child<QLineEdit>(dialog, "lineEdit_broker_port"), port);
    if (ca_file != "-") {
        child<QCheckBox>(dialog, "checkBox_broker_tls")->setChecked(true);
        type(child<QLineEdit>(dialog, "lineEdit_broker_ca_file"), ca_path);
    }
    type(child<QLineEdit>(dialog, "lineEdit_broker_username"), "operator");
    type(child<QLineEdit>(dialog, "lineEdit_broker_password"), "secret");
    QCOMPARE(child<QLineEdit>(dialog, "lineEdit_broker_password")->echoMode(), QLineEdit::Password);

    QTest::keyClick(&dialog, Qt::Key_Return);
    auto *picker = dialog.findChild<Broker_unit_picker *>();
    if (!refusal.isEmpty()) {
        // Refused in so many words, the dialog still open and the broker never asked.
        QCOMPARE(child<QLabel>(dialog, "label_broker_problem")->text(), refusal.arg(ca_path));
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!picker);
        return;
    }
    QCOMPARE(child<QLabel>(dialog, "label_broker_problem")->text(), QString());
    QVERIFY(picker);
    QTRY_VERIFY_WITH_TIMEOUT(picker->isVisible(), Event_wait::ms);
    const Broker_endpoint endpoint = dialog.broker_endpoint();
    QCOMPARE(endpoint.host, host);
    QCOMPARE(endpoint.port, port.toInt());
    QCOMPARE(endpoint.ca_file, ca_path);
    QCOMPARE(endpoint.username, QString("operator"));
    QCOMPARE(dialog.broker_password(), QString("secret"));
    picker->reject();
}

void Test_broker_connection::preset_broker_address()
{
    Broker_endpoint endpoint;
    endpoint.host = "broker.lab";
    endpoint.port = 8883;
    endpoint.ca_file = "/etc/korvex/ca.pem";
    endpoint.username = "watcher";
    New_connection_dialog dialog;
    dialog.set_broker_password("left from before");
    dialog.set_address(Link_address::broker(endpoint, "korvex/node-a", "10.0.0.7"));
    QVERIFY(dialog.is_broker());
    QVERIFY(!dialog.isEthernet());
    QCOMPARE(dialog.broker_endpoint(), endpoint);
    QVERIFY(child<QCheckBox>(dialog, "checkBox_broker_tls")->isChecked());
    // Another broker's password does not carry over; the caller presets the one kept.
    QCOMPARE(dialog.broker_password(), QString());
    dialog.set_broker_password("kept");
    QCOMPARE(dialog.broker_password(), QString("kept"));
    // TLS off sends no CA file, whatever the field still holds.
    child<QCheckBox>(dialog, "checkBox_broker_tls")->setChecked(false);
    QCOMPARE(dialog.broker_endpoint().ca_file, QString());
    // The old ways come back as they were.
    dialog.set_address(Link_address::ethernet("10.1.2.3"));
    QVERIFY(!dialog.is_broker());
    QCOMPARE(dialog.address(), Link_address::ethernet("10.1.2.3"));
    QCOMPARE(dialog.addresses(), QList<Link_address> {Link_address::ethernet("10.1.2.3")});
}

void Test_broker_connection::cancelled_list_keeps_the_dialog()
{
    New_connection_dialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, Event_wait::ms));
    child<QGroupBox>(dialog, "groupBox_Broker")->setChecked(true);
    type(child<QLineEdit>(dialog, "lineEdit_broker_host"), "127.0.0.1");
    dialog.accept();
    auto *picker = dialog.findChild<Broker_unit_picker *>();
    QVERIFY(picker);
    QTRY_VERIFY_WITH_TIMEOUT(picker->isVisible(), Event_wait::ms);
    // A second OK while the list is open asks no second time.
    dialog.accept();
    QCOMPARE(dialog.findChildren<Broker_unit_picker *>().size(), 1);
    picker->reject();
    QTRY_VERIFY_WITH_TIMEOUT(dialog.findChildren<Broker_unit_picker *>().isEmpty(), Event_wait::ms);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // OK again opens a fresh list.
    dialog.accept();
    QVERIFY(dialog.findChild<Broker_unit_picker *>());
}

QTEST_MAIN(Test_broker_connection)
#include "test_broker_connection.moc"
