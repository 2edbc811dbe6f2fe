// SPDX-License-Identifier: GPL-3.0-or-later
// What the broker delivers is untrusted: a node's status, online word and reply of the wrong
// shape leave the record as it was instead of filling it with nonsense.
#include "link/catalogue.h"
#include "link/dcct_data.h"
#include "link/sample_batch.h"
#include "link/sample_layout.h"
#include "remote/node_messages.h"

#include <QTest>

class Test_node_messages : public QObject
{
    Q_OBJECT

private slots:
    void a_status_fills_what_it_carries_data();
    void a_status_fills_what_it_carries();
    void the_online_word_and_replies();
    void a_batch_gets_the_times_of_the_nodes_start();
};

void Test_node_messages::a_status_fills_what_it_carries_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("acquiring");
    QTest::addColumn<QString>("frequency");
    QTest::addColumn<QString>("link");
    // clang-format off
    QTest::newRow("whole") << QByteArray(R"({"name":"K1","acquiring":true,"frequency":1000,"link":"connected"})")
        << true << "K1" << true << "1000" << "connected";
    QTest::newRow("wrong types") << QByteArray(R"({"name":7,"acquiring":"yes","frequency":"fast","link":[1]})")
        << true << "old" << false << "5" << "before";
    QTest::newRow("no object") << QByteArray(R"(["name","K1"])") << false << "old" << false << "5" << "before";
    QTest::newRow("no JSON") << QByteArray("KVXB") << false << "old" << false << "5" << "before";
    QTest::newRow("empty") << QByteArray() << false << "old" << false << "5" << "before";
    QTest::newRow("huge") << QByteArray(R"({"name":")") + QByteArray(100000, 'x') + QByteArray(R"("})")
        << false << "old" << false << "5" << "before";
    // clang-format on
}

void Test_node_messages::a_status_fills_what_it_carries()
{
    QFETCH(QByteArray, payload);
    QFETCH(bool, read);
    QFETCH(QString, name);
    QFETCH(bool, acquiring);
    QFETCH(QString, frequency);
    QFETCH(QString, link);
    Dcct_data data;
    data.korvex_name = QStringLiteral("old");
    data.frequency = QStringLiteral("5");
    QString link_state = QStringLiteral("before");
    QCOMPARE(apply_node_status(payload, data, link_state), read);
    QCOMPARE(data.korvex_name, name);
    QCOMPARE(data.acquiring, acquiring);
    QCOMPARE(data.print_on, acquiring);
    QCOMPARE(data.frequency, frequency);
    QCOMPARE(link_state, link);

    // A name longer than a unit gives is cut as the record cuts the unit's own.
    const QByteArray long_name = R"({"name":")" + QByteArray(1000, 'n') + R"("})";
    QVERIFY(apply_node_status(long_name, data, link_state));
    QVERIFY(data.korvex_name.size() <= unit_text_limit + 8);
}

void Test_node_messages::the_online_word_and_replies()
{
    QVERIFY(node_is_online(R"({"state":"online","node":"a"})"));
    QVERIFY(!node_is_online(R"({"state":"offline","node":"a"})"));
    QVERIFY(!node_is_online("online"));
    QString node;
    QCOMPARE(announced_units(R"({"state":"online","node":"a","units":["u1",2,"","u2"]})", node),
        (QStringList {"u1", "u2"}));
    QCOMPARE(node, QStringLiteral("a"));

    Node_reply reply;
    QVERIFY(read_node_reply(R"({"result":"done","detail":""})", reply));
    QVERIFY(reply.done);
    QVERIFY(read_node_reply(R"({"result":"refused","detail":"NAK"})", reply));
    QVERIFY(!reply.done);
    QCOMPARE(reply.detail, QStringLiteral("NAK"));
    QVERIFY(!read_node_reply("done", reply));
}

void Test_node_messages::a_batch_gets_the_times_of_the_nodes_start()
{
    Sample_batch sent;
    sent.counter = {1, 2, 3};
    sent.current = {0.5, 0.25, 0.125};
    sent.status = {1, 2, 3};
    sent.frequency = 1000.0;
    sent.time_base = 1.8e9;
    sent.acquisition = 4;
    Published_batch published;
    QString why;
    QVERIFY2(decode_batch(encode_batch(sent, 9), published, why), qPrintable(why));
    const Sample_batch batch = to_sample_batch(published);
    QCOMPARE(batch.counter, sent.counter);
    QCOMPARE(batch.current, sent.current);
    QCOMPARE(batch.status, sent.status);
    QCOMPARE(batch.time_base, 1.8e9);
    QCOMPARE(batch.time.at(2), 1.8e9 + 0.003);
    // A counter of 1 is the start, as the record files it.
    QCOMPARE(batch.seconds, (QVector<double> {0.0, 0.002, 0.003}));

    // An unusable rate counts samples.
    published.frequency = 0.0;
    QCOMPARE(to_sample_batch(published).seconds, (QVector<double> {0.0, 2.0, 3.0}));
    QCOMPARE(to_sample_batch(published).frequency, 0.0);
}

QTEST_GUILESS_MAIN(Test_node_messages)
#include "test_node_messages.moc"
