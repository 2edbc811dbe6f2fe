// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/catalogue.h"
#include "link/command.h"
#include "link/dcct_data.h"
#include "tests/link/record_fields.h"

#include <QtTest>

class Test_catalogue : public QObject
{
    Q_OBJECT

private slots:
    // QtTest pairs slots by name: request_texts runs once for each row that request_texts_data
    // adds. A test and its _data slot must be renamed together, or QFETCH finds no columns.
    void request_texts_data();
    void request_texts();
    void every_row_is_covered();
    void unknown_numbers_have_no_row_data();
    void unknown_numbers_have_no_row();
    void reply_handling_data();
    void reply_handling();
    void flags_data();
    void flags();
};

void Test_catalogue::request_texts_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("first_generation");
    QTest::addColumn<QString>("second_generation");

    const struct
    {
        int number;
        const char *argument;
        const char *first;
        const char *second;
    } rows[] = {
        {0, "", "mode:?", nullptr},
        {1, "DLOG", "mode:DLOG", nullptr},
        {3, "ON", "acq:ON", nullptr},
        {4, "", "get", nullptr},
        {5, "", "freq:?", nullptr},
        {6, "1000", "freq:1000", nullptr},
        {7, "", "TS:?", nullptr},
        {8, "20", "TS:20", nullptr},
        {16, "OFF", "print:OFF", nullptr},
        {17, "", "save:?", nullptr},
        {18, "ON", "save:ON", nullptr},
        {19, "", "EINIT", nullptr},
        {32, "", "pturns:?", nullptr},
        {33, "3", "pturns:3", nullptr},
        {34, "", "cal:?", nullptr},
        {35, "ON", "cal:ON", nullptr},
        {36, "", "alarm:?", nullptr},
        {37, "1.5", "alarm:ulim:1.5", nullptr},
        {38, "-1.5", "alarm:llim:-1.5", nullptr},
        {39, "", "alarm:ulim:?", nullptr},
        {40, "", "alarm:llim:?", nullptr},
        {41, "CLR", "alarm:CLR", nullptr},
        {49, "", "trg:?", nullptr},
        {50, "OUT", "trg:OUT", nullptr},
        {53, "", "acqt:?", nullptr},
        {54, "101", "acqt:101", nullptr},
        {80, "", "status:?", nullptr},
        {82, "", "err:?", nullptr},
        {83, "", "err:clr", nullptr},
        {96, "", "SD:LS", nullptr},
        {97, "LOG0001.TXT", "SD:READ:LOG0001.TXT", nullptr},
        {98, "LOG0001.TXT", "SD:RM:LOG0001.TXT", nullptr},
        {101, "", "SD:MOUNT", nullptr},
        {102, "", "SD:UNMOUNT", nullptr},
        {103, "", "SD:?", nullptr},
        {65, "", "gett:adc", nullptr},
        {67, "", "ver:?", nullptr},
        {68, "13.05.09", "time:13.05.09", nullptr},
        {69, "", "time:?", nullptr},
        {70, "24.12.2020", "date:24.12.2020", nullptr},
        {71, "", "date:?", nullptr},
        {72, "Bench 1", "korvex:name:Bench 1", nullptr},
        {73, "", "korvex:name:?", nullptr},
        {112, "secret", "password:secret", nullptr},
        {113, "", "match:?", nullptr},
        {114, "", "match:force", nullptr},
        {117, "", "offset:?", nullptr},
        {118, "", "offset:ZERO", nullptr},
        {120, "1.0002", "scale:pos:1.0002", nullptr},
        {121, "0.9998", "scale:neg:0.9998", nullptr},
        {128, "0.5", "gain:neg:0.5", nullptr},
        {129, "0.6", "gain:pos:0.6", nullptr},
        {130, "", "gain:pos:?", nullptr},
        {131, "", "gain:neg:?", nullptr},
        {133, "", "korvex:sn:?", "korvex:snint:?"},
        {134, "", "korvex:des:?", "korvex:sn:?"},
        {136, "", "ip:?", nullptr},
        {137, "10.0.0.2", "ip:10.0.0.2", nullptr},
        {144, "", "mask:?", nullptr},
        {145, "255.255.255.0", "mask:255.255.255.0", nullptr},
        {146, "", "gate:?", nullptr},
        {147, "10.0.0.1", "gate:10.0.0.1", nullptr},
        {148, "", "mac:?", nullptr},
        {149, "02:00:00:00:00:01", "mac:02:00:00:00:00:01", nullptr},
        {256, "", "dcct:sn:?", "dcct:uid:?"},
        {257, "", "dcct:des:?", "dcct:sn:?"},
        {258, "", "dcct:model:?", nullptr},
        {259, "Head A", "dcct:des:Head A", "dcct:sn:Head A"},
        {260, "HX-600", "dcct:model:HX-600", nullptr},
        {261, "Ring 2", "korvex:des:Ring 2", "korvex:sn:Ring 2"},
        {262, "", "ip:new:?", nullptr},
        {263, "10.0.0.3", "ip:new:10.0.0.3", nullptr},
        {264, "", "mask:new:?", nullptr},
        {272, "", "gate:new:?", nullptr},
        {274, "", "mac:new:?", nullptr},
    };
    for (const auto &row : rows) {
        QTest::newRow(qPrintable(QString::number(row.number)))
            << row.number << QString(row.argument) << QString(row.first)
            << QString(row.second ? row.second : row.first);
    }
}

void Test_catalogue::request_texts()
{
    QFETCH(int, number);
    QFETCH(QString, argument);
    QFETCH(QString, first_generation);
    QFETCH(QString, second_generation);

    const Catalogue_row *row = catalogue_row(Command_id(number));
    QVERIFY(row);
    QCOMPARE(request_text(*row, argument, "1.0.4"), first_generation);
    QCOMPARE(request_text(*row, argument, "2.1.0"), second_generation);
    // Before ver:? has been answered the field holds "-": the second set applies.
    QCOMPARE(request_text(*row, argument, "-"), second_generation);
    QCOMPARE(request_text(*row, argument, "0.9"), second_generation);
    QCOMPARE(request_text(*row, argument, "V1.2"), first_generation);
    QCOMPARE(request_text(*row, argument, "10.1.0"), second_generation);
}

void Test_catalogue::every_row_is_covered()
{
    // The request table above names every row once; a row added without a test shows up here.
    QCOMPARE(catalogue().size(), 75);
    QSet<int> numbers;
    for (const Catalogue_row &row : catalogue())
        numbers.insert(int(row.id));
    QCOMPARE(numbers.size(), catalogue().size());
}

void Test_catalogue::unknown_numbers_have_no_row_data()
{
    QTest::addColumn<int>("number");
    for (int number : {-1, 2, 9, 81, 99, 100, 132, 275})
        QTest::newRow(qPrintable(QString::number(number))) << number;
}

void Test_catalogue::unknown_numbers_have_no_row()
{
    QFETCH(int, number);
    QVERIFY(!catalogue_row(Command_id(number)));
}

void Test_catalogue::reply_handling_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("request");
    QTest::addColumn<int>("reply_class");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");

    const int none = Reply_class::none, ack = Reply_class::ack, nak = Reply_class::nak,
              data = Reply_class::data;
    const auto add = [](const char *name, int number, const char *request, int reply_class,
                         const char *reply, const char *field, const char *value) {
        QTest::newRow(name) << number << QString(request) << reply_class << QString(reply)
                            << QString(field) << QString(value);
    };
    add("0 DLOG", 0, "mode:?", data, "DLOG", "dlog_mode", "1");
    add("0 OSC", 0, "mode:?", data, "OSC", "dlog_mode", "0");
    add("0 time-out", 0, "mode:?", none, "", "dlog_mode", "0");
    add("4 reading", 4, "get", data, "12.5", "current", "12.5");
    add("4 not a number", 4, "get", data, "abc", "current", "0");
    add("5", 5, "freq:?", data, "1000", "frequency", "1000");
    add("5 time-out stores what arrived", 5, "freq:?", none, "", "frequency", "");
    add("7", 7, "TS:?", data, "20", "ts", "20");
    add("16 ON acknowledged", 16, "print:ON", ack, "ACK\r", "print_on", "1");
    add("16 OFF acknowledged", 16, "print:OFF", ack, "ACK\r", "print_on", "0");
    add("16 ON refused", 16, "print:ON", nak, "NAK\r", "print_on", "0");
    add("17", 17, "save:?", data, "ON", "save_on", "1");
    add("32", 32, "pturns:?", data, "3", "pturns", "3");
    add("34", 34, "cal:?", data, "ON", "cal_on", "1");
    add("36 OFF", 36, "alarm:?", data, "OFF", "alarm_on", "0");
    add("36 ON", 36, "alarm:?", data, "ON", "alarm_on", "1");
    add("39", 39, "alarm:ulim:?", data, "1.5", "alarm_ulim", "1.5");
    add("40", 40, "alarm:llim:?", data, "-1.5", "alarm_llim", "-1.5");
    add("49 IN", 49, "trg:?", data, "IN", "trigger", "in=1 out=0");
    add("49 OUT", 49, "trg:?", data, "OUT", "trigger", "in=0 out=1");
    add("49 OFF", 49, "trg:?", data, "OFF", "trigger", "in=0 out=0");
    add("53 110", 53, "acqt:?", data, "110", "acq_type", "3");
    add("53 101", 53, "acqt:?", data, "101", "acq_type", "1");
    add("53 100", 53, "acqt:?", data, "100", "acq_type", "2");
    add("53 00", 53, "acqt:?", data, "00", "acq_type", "0");
    add("53 no pattern keeps", 53, "acqt:?", nak, "NAK\r", "acq_type", "5");
    add("80 word", 80, "status:?", data, "2100003", "status", "acq=1 err=1 print=1 ready=1");
    add("80 nak keeps", 80, "status:?", nak, "NAK\r", "status", "acq=0 err=0 print=0 ready=0");
    add("82 word", 82, "err:?", data, "120", "errors", "sd=0 full=1 fault=1 overflow=0");
    add("82 0x10", 82, "err:?", data, "10", "errors", "sd=1 full=0 fault=0 overflow=0");
    add("82 time-out keeps", 82, "err:?", none, "", "errors", "sd=0 full=0 fault=0 overflow=0");
    add("101 mounted", 101, "SD:MOUNT", ack, "ACK\r", "sd_status", "Mounted");
    add("101 failed", 101, "SD:MOUNT", nak, "NAK\r", "sd_status", "Mounting Fail (Is SD present?)");
    add("102 unmounted", 102, "SD:UNMOUNT", ack, "ACK\r", "sd_status", "Unmounted");
    add("102 failed", 102, "SD:UNMOUNT", none, "", "sd_status", "Unmounting Fail");
    add("103 mounted", 103, "SD:?", data, "MOUNTED", "sd_mounted", "1");
    add("103 unmounted", 103, "SD:?", data, "UNMOUNTED", "sd_mounted", "0");
    add("103 time-out", 103, "SD:?", none, "", "sd_mounted", "1");
    add("65", 65, "gett:adc", data, "31.2", "adc_temp_text", "31.2");
    add("67 ver:1.0.4", 67, "ver:?", data, "ver:1.0.4", "korvex_f_ver", "1.0.4");
    add("67 ver:0.9", 67, "ver:?", data, "ver:0.9", "korvex_f_ver", "0.9");
    add("67 no colon", 67, "ver:?", data, "2.1.0", "korvex_f_ver", "");
    add("69", 69, "time:?", data, "13.05.09", "time", "13:05:09.000");
    add("69 nak", 69, "time:?", nak, "NAK\r", "time", "00:00:00.000");
    add("71", 71, "date:?", data, "24.12.2020", "date", "2020-12-24");
    add("71 nak", 71, "date:?", nak, "NAK\r", "date", "null");
    add("73", 73, "korvex:name:?", data, "Bench 1", "korvex_name", "Bench 1");
    add("113 TRUE", 113, "match:?", data, "TRUE", "dcct_not_matched", "0");
    add("113 time-out", 113, "match:?", none, "", "dcct_not_matched", "1");
    add("117", 117, "offset:?", data, "0.001", "offset", "0.001");
    add("130", 130, "gain:pos:?", data, "1.01", "gain_pos", "1.01");
    add("131", 131, "gain:neg:?", data, "0.99", "gain_neg", "0.99");
    add("133", 133, "korvex:sn:?", data, "KX-1", "korvex_sn", "KX-1");
    add("134", 134, "korvex:des:?", data, "Ring 2", "korvex_des", "Ring 2");
    add("136", 136, "ip:?", data, "10.0.0.2", "ip", "10.0.0.2");
    add("144", 144, "mask:?", data, "255.255.255.0", "mask", "255.255.255.0");
    add("146", 146, "gate:?", data, "10.0.0.1", "gate", "10.0.0.1");
    add("148", 148, "mac:?", data, "02:00:00:00:00:01", "mac", "02:00:00:00:00:01");
    add("256", 256, "dcct:uid:?", data, "H-1", "dcct_sn", "H-1");
    add("257", 257, "dcct:sn:?", data, "Head A", "dcct_des", "Head A");
    add("257 nak stored raw", 257, "dcct:sn:?", nak, "NAK\r", "dcct_des", "NAK\r");
    add("258", 258, "dcct:model:?", data, "HX-600 S24017", "dcct_model", "HX-600 S24017");
    add("258 nak keeps", 258, "dcct:model:?", nak, "NAK\r", "dcct_model", "-");
    add("262", 262, "ip:new:?", data, "10.0.0.3", "ip_new", "10.0.0.3");
    add("264", 264, "mask:new:?", data, "255.0.0.0", "mask_new", "255.0.0.0");
    add("272", 272, "gate:new:?", data, "10.0.0.9", "gate_new", "10.0.0.9");
    add("274", 274, "mac:new:?", data, "02:00:00:00:00:02", "mac_new", "02:00:00:00:00:02");
}

void Test_catalogue::reply_handling()
{
    QFETCH(int, number);
    QFETCH(QString, request);
    QFETCH(int, reply_class);
    QFETCH(QString, reply);
    QFETCH(QString, field);
    QFETCH(QString, value);

    const Catalogue_row *row = catalogue_row(Command_id(number));
    QVERIFY(row && row->apply);
    QVERIFY(record_fields().contains(field));
    Dcct_data data;
    data.acq_type = 5;
    row->apply(data, Exchange {request, reply_class, reply});
    QCOMPARE(record_fields()[field](data), value);
}

void Test_catalogue::flags_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<unsigned>("flags");
    QTest::addColumn<bool>("examines_reply");

    using namespace Row_flag;
    // clang-format off
    QTest::newRow("3") << 3 << crosses_stream << false;
    QTest::newRow("4") << 4 << (stops_timer | not_while_trigger_in | answers_with_data) << true;
    QTest::newRow("16") << 16 << crosses_stream << true;
    QTest::newRow("53") << 53 << (sets_stream_layout | answers_with_data) << true;
    QTest::newRow("80") << 80 << (sets_stream_layout | error_query_follows | answers_with_data) << true;
    QTest::newRow("118") << 118 << stops_timer << false;
    QTest::newRow("120") << 120 << stops_timer << false;
    QTest::newRow("121") << 121 << stops_timer << false;
    QTest::newRow("98") << 98 << names_a_file << false;
    QTest::newRow("101") << 101 << 0u << true;
    QTest::newRow("102") << 102 << 0u << true;
    // clang-format on
    // A query is answered with data (or refused), never acknowledged.
    for (int query : {0, 5, 7, 17, 32, 34, 36, 39, 40, 49, 82, 103, 65, 67, 69, 71, 73, 113, 117,
             130, 131, 133, 134, 136, 144, 146, 148, 256, 257, 258, 262, 264, 272, 274})
        QTest::newRow(qPrintable(QString::number(query))) << query << answers_with_data << true;
    for (int setter : {1, 6, 8, 18, 19, 33, 35, 37, 38, 41, 50, 54, 68, 70, 72, 83, 112, 114, 128,
             129, 137, 145, 147, 149, 259, 260, 261, 263})
        QTest::newRow(qPrintable(QString::number(setter))) << setter << 0u << false;
}

void Test_catalogue::flags()
{
    QFETCH(int, number);
    QFETCH(unsigned, flags);
    QFETCH(bool, examines_reply);
    const Catalogue_row *row = catalogue_row(Command_id(number));
    QVERIFY(row);
    QCOMPARE(row->flags, flags);
    QCOMPARE(row->apply != nullptr, examines_reply);
}

QTEST_GUILESS_MAIN(Test_catalogue)
#include "test_catalogue.moc"
