// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/dcct_data.h"

#include "tests/support/event_waits.h"
#include <QtTest>

class Test_dcct_data : public QObject
{
    Q_OBJECT

private slots:
    void reset_values_data();
    void reset_values();
    void reset_clears_everything();
    void status_word_data();
    void status_word();
    void error_word_data();
    void error_word();
    void sample_status_data();
    void sample_status();
    void travels_through_queued_signal();
};

void Test_dcct_data::reset_values_data()
{
    QTest::addColumn<bool>("after_reset");
    // clang-format off
    QTest::newRow("constructed") << false;
    QTest::newRow("reset") << true;
    // clang-format on
}

void Test_dcct_data::reset_values()
{
    QFETCH(bool, after_reset);
    Dcct_data d;
    if (after_reset) {
        d.korvex_name = "unit";
        d.pturns = "7";
        d.date = QDate(2020, 1, 1);
        d.time = QTime(1, 2, 3);
        d.reset();
    }
    for (const QString &text : {d.korvex_name, d.korvex_sn, d.korvex_des, d.dcct_sn, d.dcct_des,
             d.dcct_model, d.ip, d.mask, d.gate, d.mac, d.ip_new, d.mask_new, d.gate_new, d.mac_new,
             d.korvex_f_ver, d.sd_status})
        QCOMPARE(text, QString("-"));
    for (const QString &text : {d.frequency, d.ts, d.alarm_ulim, d.alarm_llim, d.gain_pos,
             d.gain_neg, d.offset, d.adc_temp_text})
        QCOMPARE(text, QString("0"));
    QCOMPARE(d.pturns, QString("1"));
    QCOMPARE(d.date, QDate(1978, 4, 11));
    QCOMPARE(d.time, QTime(0, 0, 0, 0));
    QCOMPARE(d.acq_type, 0u);
}

void Test_dcct_data::reset_clears_everything()
{
    Dcct_data d;
    apply_status_word(d, 0xFFFFFFFF);
    apply_error_word(d, 0xFFFFFFFF);
    d.current = 3.5;
    d.sd_files << "a.txt";
    d.sd_file_lines << "line";
    d.sd_file_sizes << 12;
    d.reset();

    QVERIFY(!d.acquiring && !d.error && !d.korvex_ready && !d.trigger_out && !d.password_on);
    QVERIFY(!d.sd_mount_error && !d.sd_error && !d.dcct_fault && !d.dcct_not_matched);
    QCOMPARE(d.current, 0.0);
    QVERIFY(d.sd_files.isEmpty() && d.sd_file_lines.isEmpty() && d.sd_file_sizes.isEmpty());
}

void Test_dcct_data::status_word_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<quint32>("acq_type");
    QTest::addColumn<bool>("trigger_in");
    QTest::addColumn<bool>("trigger_out");
    QTest::addColumn<bool>("acquiring");
    QTest::addColumn<bool>("ready");

    // clang-format off
    QTest::newRow("zero") << "0" << 0u << false << false << false << false;
    QTest::newRow("not hexadecimal") << "NAK" << 0u << false << false << false << false;
    QTest::newRow("empty") << "" << 0u << false << false << false << false;
    // Bits 17..19 in the unit's order: 17 external, 18 head, 19 ADC.
    QTest::newRow("acqt 0x00000") << "00000" << 0u << false << false << false << false;
    QTest::newRow("acqt 0x20000") << "20000" << 2u << false << false << false << false;
    QTest::newRow("acqt 0x40000") << "40000" << 4u << false << false << false << false;
    QTest::newRow("acqt 0x60000") << "60000" << 6u << false << false << false << false;
    QTest::newRow("acqt 0x80000") << "80000" << 1u << false << false << false << false;
    QTest::newRow("acqt 0xA0000") << "A0000" << 3u << false << false << false << false;
    QTest::newRow("acqt 0xC0000") << "C0000" << 5u << false << false << false << false;
    QTest::newRow("acqt 0xE0000") << "e0000" << 7u << false << false << false << false;
    QTest::newRow("bit 23: trigger in") << "800000" << 0u << true << false << false << false;
    QTest::newRow("bit 24 alone: no trigger") << "1000000" << 0u << false << false << false << false;
    QTest::newRow("bits 23+24: trigger out") << "1800000" << 0u << false << true << false << false;
    QTest::newRow("acquiring and ready") << "2000001" << 0u << false << false << true << true;
    // clang-format on
}

void Test_dcct_data::status_word()
{
    QFETCH(QString, reply);
    Dcct_data d;
    // Start from every flag set, so the word must clear what it does not name.
    apply_status_word(d, 0x3FFFFFF);
    apply_status_word(d, parse_hex_word(reply));
    QFETCH(quint32, acq_type);
    QCOMPARE(d.acq_type, acq_type);
    QFETCH(bool, trigger_in);
    QCOMPARE(d.trigger_in, trigger_in);
    QFETCH(bool, trigger_out);
    QCOMPARE(d.trigger_out, trigger_out);
    QFETCH(bool, acquiring);
    QCOMPARE(d.acquiring, acquiring);
    QFETCH(bool, ready);
    QCOMPARE(d.korvex_ready, ready);
    QVERIFY(!d.error && !d.alarm_active && !d.alarm_over && !d.sd_mounted && !d.cal_on);
    QVERIFY(!d.password_on && !d.dlog_mode && !d.print_on && !d.save_on && !d.alarm_on);
}

void Test_dcct_data::error_word_data()
{
    QTest::addColumn<quint32>("word");
    QTest::addColumn<QVector<bool>>("flags"); // mount, sd, full, fault, overflow, not matched

    // clang-format off
    QTest::newRow("none") << 0x0u << QVector<bool> {false, false, false, false, false, false};
    QTest::newRow("mount") << 0x1u << QVector<bool> {true, false, false, false, false, false};
    QTest::newRow("bit 1") << 0x2u << QVector<bool> {false, true, false, false, false, false};
    QTest::newRow("bit 4") << 0x10u << QVector<bool> {false, true, false, false, false, false};
    QTest::newRow("full and fault") << 0x120u << QVector<bool> {false, false, true, true, false, false};
    QTest::newRow("overflow") << 0x10000u << QVector<bool> {false, false, false, false, true, false};
    QTest::newRow("not matched") << 0x20000u << QVector<bool> {false, false, false, false, false, true};
    QTest::newRow("unlisted bits") << 0xFFFC0E40u << QVector<bool> {false, false, false, false, false, false};
    // clang-format on
}

void Test_dcct_data::error_word()
{
    QFETCH(quint32, word);
    QFETCH(QVector<bool>, flags);
    Dcct_data d;
    apply_error_word(d, 0xFFFFFFFF);
    apply_error_word(d, word);
    const QVector<bool> got {d.sd_mount_error, d.sd_error, d.sd_full, d.dcct_fault,
        d.buffer_overflow, d.dcct_not_matched};
    QCOMPARE(got, flags);
}

void Test_dcct_data::sample_status_data()
{
    QTest::addColumn<quint32>("byte");
    QTest::addColumn<bool>("over_before");
    QTest::addColumn<bool>("alarm_active");
    QTest::addColumn<bool>("alarm_over");

    // clang-format off
    QTest::newRow("0x40: under-limit alarm") << 0x40u << true << true << false;
    QTest::newRow("0xC0: over-limit alarm") << 0xC0u << false << true << true;
    QTest::newRow("0x00 keeps over set") << 0x00u << true << false << true;
    QTest::newRow("0x00 keeps over clear") << 0x00u << false << false << false;
    QTest::newRow("0x80 without bit 6 keeps over") << 0x80u << false << false << false;
    QTest::newRow("only the low byte counts") << 0x1C0u << false << true << true;
    // clang-format on
}

void Test_dcct_data::sample_status()
{
    QFETCH(quint32, byte);
    Dcct_data d;
    QFETCH(bool, over_before);
    d.alarm_over = over_before;
    apply_sample_status(d, byte);
    QFETCH(bool, alarm_active);
    QCOMPARE(d.alarm_active, alarm_active);
    QFETCH(bool, alarm_over);
    QCOMPARE(d.alarm_over, alarm_over);

    apply_sample_status(d, 0x1F);
    QVERIFY(d.error && d.dcct_fault && d.buffer_overflow && d.sd_full && d.sd_error);
    apply_sample_status(d, 0x100);
    QVERIFY(!d.error && !d.dcct_fault && !d.buffer_overflow && !d.sd_full && !d.sd_error);
}

// A minimal sender, needed because the record has to leave through a real signal to be queued.
class Emitter : public QObject
{
    Q_OBJECT
signals:
    void record(Dcct_data data);
};

void Test_dcct_data::travels_through_queued_signal()
{
    register_dcct_data_metatype();
    QCOMPARE(QByteArray(QMetaType(qMetaTypeId<Dcct_data>()).name()), QByteArray("Dcct_data"));

    Emitter emitter;
    Dcct_data received;
    int calls = 0;
    connect(
        &emitter, &Emitter::record, this,
        [&](const Dcct_data &d) {
            received = d;
            ++calls;
        },
        Qt::QueuedConnection);

    Dcct_data sent;
    sent.korvex_name = "KX-1";
    sent.sd_file_sizes = {0.0, 0.1};
    emit emitter.record(sent);
    sent.korvex_name = "changed after emission";
    QTRY_COMPARE_WITH_TIMEOUT(calls, 1, Event_wait::ms);
    QCOMPARE(received.korvex_name, QString("KX-1"));
    QCOMPARE(received.sd_file_sizes, (QList<double> {0.0, 0.1}));
}

QTEST_GUILESS_MAIN(Test_dcct_data)
#include "test_dcct_data.moc"
