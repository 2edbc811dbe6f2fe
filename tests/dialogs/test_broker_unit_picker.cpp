// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/broker_unit_picker.h"
#include "dialogs/new_connection_dialog.h"

#include "tests/support/event_waits.h"
#include "tests/support/node_fixture.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

// The list of units a broker's nodes announce, against a real broker that holds the nodes'
// retained online words and statuses: what it shows, what the operator picks, and what it says
// while the broker has not answered, when it refuses the login and when it cannot be reached.
class Test_broker_unit_picker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void announced_units_are_listed_and_picked();
    void a_unit_announced_later_joins_the_list();
    void a_refused_login_is_told();
    void an_unreachable_broker_is_told();
    void the_connection_dialog_hands_the_picked_units_over();

private:
    Broker_endpoint endpoint(const QString &username = QStringLiteral("operator")) const;
    // Publishes a retained message as a node would.
    bool announce(const QString &topic, const QByteArray &payload) const;
    static QTreeWidget *list_of(Broker_unit_picker &picker)
    {
        return picker.findChild<QTreeWidget *>(QStringLiteral("treeWidget_units"));
    }
    static QPushButton *ok_of(Broker_unit_picker &picker)
    {
        auto *box = picker.findChild<QDialogButtonBox *>();
        return box ? box->button(QDialogButtonBox::Ok) : nullptr;
    }

    Broker_process broker;
};

namespace {
const QString operator_password = QStringLiteral("operator-secret");

bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    return process.waitForFinished(Event_wait::ms) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}
} // namespace

Broker_endpoint Test_broker_unit_picker::endpoint(const QString &username) const
{
    Broker_endpoint at;
    at.host = QStringLiteral("127.0.0.1");
    at.port = broker.port();
    at.username = username;
    return at;
}

bool Test_broker_unit_picker::announce(const QString &topic, const QByteArray &payload) const
{
    return run(QStringLiteral("mosquitto_pub"),
        {"-h", "127.0.0.1", "-p", QString::number(broker.port()), "-u", "operator", "-P",
            operator_password, "-q", "1", "-r", "-t", topic, "-m", QString::fromUtf8(payload)});
}

void Test_broker_unit_picker::initTestCase()
{
    const QString passwords = broker.path(QStringLiteral("passwords"));
    QVERIFY(run(QStringLiteral("mosquitto_passwd"),
        {"-b", "-c", passwords, "operator", operator_password}));
    broker.add_configuration(QStringLiteral("password_file %1\n").arg(passwords));
    QVERIFY(broker.start());
    // Two nodes, one of them gone (its last will), each with the retained status of its units.
    QVERIFY(announce("korvex/node-a/online",
        R"({"state":"online","node":"node-a","units":["10.0.0.7","%2Fdev%2FttyUSB0"]})"));
    QVERIFY(announce("korvex/node-a/10.0.0.7/status",
        R"({"name":"Hall A","firmware":"2.1","head":"DCCT-100","serial":"S1","address":"10.0.0.7","link":"connected","acquiring":true})"));
    QVERIFY(announce("korvex/node-a/%2Fdev%2FttyUSB0/status",
        R"({"name":"Bench","firmware":"2.0","head":"DCCT-20","serial":"S2","address":"/dev/ttyUSB0","link":"lost","acquiring":false})"));
    QVERIFY(announce("korvex/node-b/online", R"({"state":"offline","node":"node-b"})"));
    QVERIFY(announce("korvex/node-b/10.0.0.9/status",
        R"({"name":"Ring","firmware":"2.1","head":"DCCT-500","serial":"S3","address":"10.0.0.9","link":"connected","acquiring":false})"));
}

void Test_broker_unit_picker::announced_units_are_listed_and_picked()
{
    Broker_unit_picker picker(endpoint(), operator_password);
    picker.show();
    QTreeWidget *list = list_of(picker);
    QVERIFY(list);
    QPushButton *ok = ok_of(picker);
    QVERIFY(ok);
    QTRY_COMPARE_WITH_TIMEOUT(list->topLevelItemCount(), 3, Event_wait::ms);
    QVERIFY(!picker.findChild<QProgressBar *>()->isVisible());
    QVERIFY(!ok->isEnabled());
    QMap<QString, QTreeWidgetItem *> by_name;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        by_name.insert(
            list->topLevelItem(i)->text(Broker_unit_picker::unit), list->topLevelItem(i));
    QCOMPARE(by_name.keys(), (QStringList {"Bench", "Hall A", "Ring"}));
    QTreeWidgetItem *hall = by_name["Hall A"];
    QCOMPARE(hall->text(Broker_unit_picker::node), QString("node-a"));
    QCOMPARE(hall->text(Broker_unit_picker::model), QString("DCCT-100"));
    QCOMPARE(hall->text(Broker_unit_picker::address), QString("10.0.0.7"));
    QCOMPARE(hall->text(Broker_unit_picker::link), QString("connected"));
    QCOMPARE(hall->text(Broker_unit_picker::acquiring), QString("yes"));
    QCOMPARE(by_name["Bench"]->text(Broker_unit_picker::link), QString("lost"));
    QCOMPARE(by_name["Ring"]->text(Broker_unit_picker::link), QString("node offline"));

    hall->setSelected(true);
    by_name["Bench"]->setSelected(true);
    QVERIFY(ok->isEnabled());
    ok->click();
    QCOMPARE(picker.result(), int(QDialog::Accepted));
    QStringList picked;
    for (const Announced_unit &unit : picker.picked_units())
        picked << unit.topic_prefix + '/' + unit.unit_level;
    picked.sort();
    QCOMPARE(picked, (QStringList {"korvex/node-a/%2Fdev%2FttyUSB0", "korvex/node-a/10.0.0.7"}));
}

void Test_broker_unit_picker::a_unit_announced_later_joins_the_list()
{
    Broker_unit_picker picker(endpoint(), operator_password);
    picker.show();
    QTreeWidget *list = list_of(picker);
    QVERIFY(list);
    QPushButton *ok = ok_of(picker);
    QVERIFY(ok);
    QTRY_COMPARE_WITH_TIMEOUT(list->topLevelItemCount(), 3, Event_wait::ms);
    list->topLevelItem(0)->setSelected(true);
    const QString chosen = list->topLevelItem(0)->text(Broker_unit_picker::unit);
    QVERIFY(announce("korvex/node-c/online", R"({"state":"online","node":"node-c"})"));
    QVERIFY(announce("korvex/node-c/10.0.0.11/status",
        R"({"name":"Late","head":"DCCT-100","address":"10.0.0.11","link":"connecting","acquiring":false})"));
    QTRY_COMPARE_WITH_TIMEOUT(list->topLevelItemCount(), 4, Event_wait::ms);
    // What the operator had picked stays picked.
    QCOMPARE(list->selectedItems().size(), 1);
    QCOMPARE(list->selectedItems().first()->text(Broker_unit_picker::unit), chosen);
    // Clear the retained messages again for the other tests.
    QVERIFY(announce("korvex/node-c/10.0.0.11/status", ""));
    QVERIFY(announce("korvex/node-c/online", ""));
}

void Test_broker_unit_picker::a_refused_login_is_told()
{
    Broker_unit_picker picker(endpoint(), QStringLiteral("wrong"));
    picker.show();
    QPushButton *ok = ok_of(picker);
    QVERIFY(ok);
    // Waiting, visibly, until the broker answers.
    QTRY_VERIFY_WITH_TIMEOUT(
        picker.state_text().startsWith("Cannot list the units at"), Event_wait::ms);
    QVERIFY2(picker.state_text().contains("login"), qPrintable(picker.state_text()));
    QVERIFY(!picker.findChild<QProgressBar *>()->isVisible());
    QCOMPARE(list_of(picker)->topLevelItemCount(), 0);
    QVERIFY(!ok->isEnabled());
    QVERIFY(!picker.state_text().contains("wrong"));
}

void Test_broker_unit_picker::an_unreachable_broker_is_told()
{
    Broker_process gone;
    QVERIFY(gone.start());
    Broker_endpoint at = endpoint();
    at.port = gone.port();
    gone.kill();
    Broker_unit_picker picker(at, operator_password);
    picker.show();
    QPushButton *ok = ok_of(picker);
    QVERIFY(ok);
    QVERIFY(picker.state_text().startsWith("Asking the broker at 127.0.0.1:"));
    QTRY_VERIFY_WITH_TIMEOUT(
        picker.state_text().startsWith("Cannot list the units at"), Event_wait::ms);
    QVERIFY2(picker.state_text().contains("unreachable"), qPrintable(picker.state_text()));
    QVERIFY(!ok->isEnabled());
}

void Test_broker_unit_picker::the_connection_dialog_hands_the_picked_units_over()
{
    New_connection_dialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, Event_wait::ms));
    dialog.findChild<QGroupBox *>("groupBox_Broker")->setChecked(true);
    dialog.findChild<QLineEdit *>("lineEdit_broker_host")->setText("127.0.0.1");
    dialog.findChild<QLineEdit *>("lineEdit_broker_port")->setText(QString::number(broker.port()));
    dialog.findChild<QLineEdit *>("lineEdit_broker_username")->setText("operator");
    dialog.set_broker_password(operator_password);
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    dialog.accept();
    auto *picker = dialog.findChild<Broker_unit_picker *>();
    QVERIFY(picker);
    QTreeWidget *list = list_of(*picker);
    QVERIFY(list);
    QPushButton *ok = ok_of(*picker);
    QVERIFY(ok);
    QTRY_COMPARE_WITH_TIMEOUT(list->topLevelItemCount(), 3, Event_wait::ms);
    const QList<QTreeWidgetItem *> pick
        = list->findItems("Hall A", Qt::MatchExactly, Broker_unit_picker::unit);
    QCOMPARE(pick.size(), 1);
    pick.first()->setSelected(true);
    ok->click();
    QTRY_COMPARE_WITH_TIMEOUT(accepted.count(), 1, Event_wait::ms);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const Link_address expected = Link_address::broker(
        endpoint(), QStringLiteral("korvex/node-a"), QStringLiteral("10.0.0.7"));
    QCOMPARE(dialog.address(), expected);
    QCOMPARE(dialog.addresses(), QList<Link_address> {expected});
    QCOMPARE(dialog.picked_units().size(), 1);
    QCOMPARE(dialog.picked_units().first().name, QString("Hall A"));
    QCOMPARE(dialog.broker_password(), operator_password);
}

QTEST_MAIN(Test_broker_unit_picker)
#include "test_broker_unit_picker.moc"
