// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/monitor.h"
#include "tests/dialogs/sim_unit.h"

#include "tests/support/event_waits.h"
#include <QLabel>
#include <QtTest>

namespace {

// Feeds the Monitor dialog with unit records and checks its labels, title, visible rows and size.
// reading() builds a record and label() finds a widget by name; the records go straight to
// update_data_mon_dialog, except in the reconnection test, where a simulated unit's link thread
// supplies them. The order of this list, current, head, external, is shared by the expected texts
// and the captions, which are matched to it by index.
const QStringList value_labels = {"label_current", "label_head_temp", "label_ext_temp"};

// Gives null for an unknown name, and the callers use the result unchecked, so a name must exist
// in the form. The label is not const even though the dialog is, which lets a test overwrite its
// text.
QLabel *label(const QDialog &dialog, const QString &name)
{
    return dialog.findChild<QLabel *>(name);
}

// Fields not set here keep the defaults of Dcct_data. Both temperatures are filled in whatever
// acq_type says, so a test can tell that an unselected one is left out.
Dcct_data reading(double current, double head, double ext, quint32 acq_type)
{
    Dcct_data data;
    data.korvex_name = "Line-4";
    data.current = current;
    data.head_temp = head;
    data.ext_temp = ext;
    data.acq_type = acq_type;
    return data;
}

} // namespace

class Test_monitor : public QObject
{
    Q_OBJECT

private slots:
    void form_before_the_first_batch();
    void readings_data();
    void readings();
    void hidden_rows_keep_their_last_text();
    void every_reading_fits_beside_its_caption_data();
    void every_reading_fits_beside_its_caption();
    void follows_its_unit_across_a_reconnection();
    void screenshot();
};

void Test_monitor::form_before_the_first_batch()
{
    Monitor monitor(nullptr);
    QCOMPARE(monitor.objectName(), QString("Monitor"));
    // The form's 350 px, or wider where the fonts present need it.
    const int width = monitor.fixed_width();
    QVERIFY(width >= 350);
    QCOMPARE(monitor.size(), QSize(width, 138));
    QCOMPARE(monitor.minimumSize(), QSize(width, 47));
    QCOMPARE(monitor.maximumSize(), QSize(width, 140));
    QCOMPARE(monitor.windowTitle(), QString("Dialog"));
    QCOMPARE(monitor.windowModality(), Qt::WindowModal);
    QCOMPARE(label(monitor, "label_curr")->text(), QString("Current [A]:"));
    QCOMPARE(label(monitor, "label_head")->text(), QString("Head T. [°C]:"));
    QCOMPARE(label(monitor, "label_ext")->text(), QString("Ext T. [°C]:"));
    for (const QString &name : value_labels) {
        QCOMPARE(label(monitor, name)->text(), QString("0"));
        QVERIFY(label(monitor, name)->isVisibleTo(&monitor));
    }
    QVERIFY(label(monitor, "label_curr")->width() >= 150);
    QCOMPARE(label(monitor, "label_current")->font().family(), QString("Arial Black"));
}

void Test_monitor::readings_data()
{
    QTest::addColumn<Dcct_data>("data");
    QTest::addColumn<QStringList>("texts"); // current, head, ext
    QTest::addColumn<bool>("head_shown");
    QTest::addColumn<bool>("ext_shown");
    QTest::addColumn<int>("height");
    // clang-format off
    QTest::newRow("small current, no temperatures")
        << reading(0.0001234567, 21.5, 22.5, 0) << QStringList {"0.000123457", "0", "0"} << false << false << 65;
    QTest::newRow("large current, ADC only")
        << reading(2.5e6, 21.5, 22.5, 1) << QStringList {"2.5e+06", "0", "0"} << false << false << 65;
    QTest::newRow("external")
        << reading(-12.345678, 21.5, 22.5, 2) << QStringList {"-12.3457", "0", "22.5"} << false << true << 95;
    QTest::newRow("external and ADC")
        << reading(1, 21.5, 22.5, 3) << QStringList {"1", "0", "22.5"} << false << true << 95;
    QTest::newRow("head") << reading(0, 36.6, 22.5, 4) << QStringList {"0", "36.6", "0"} << true << false << 95;
    QTest::newRow("head and ADC") << reading(0, 36.6, 22.5, 5) << QStringList {"0", "36.6", "0"} << true << false << 95;
    QTest::newRow("head and external")
        << reading(100, 36.6, 22.25, 6) << QStringList {"100", "36.6", "22.25"} << true << true << 140;
    QTest::newRow("all") << reading(100, 36.6, 22.25, 7) << QStringList {"100", "36.6", "22.25"} << true << true << 140;
    QTest::newRow("channel set above 7")
        << reading(5, 36.6, 22.25, 14) << QStringList {"5", "0", "0"} << false << false << 65;
    // clang-format on
}

void Test_monitor::readings()
{
    QFETCH(Dcct_data, data);
    QFETCH(QStringList, texts);
    QFETCH(bool, head_shown);
    QFETCH(bool, ext_shown);
    QFETCH(int, height);
    Monitor monitor(nullptr);
    monitor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&monitor, Event_wait::ms));
    monitor.update_data_mon_dialog(data);
    for (int i = 0; i < value_labels.size(); ++i)
        QCOMPARE(label(monitor, value_labels[i])->text(), texts[i]);
    QCOMPARE(label(monitor, "label_head")->isVisible(), head_shown);
    QCOMPARE(label(monitor, "label_head_temp")->isVisible(), head_shown);
    QCOMPARE(label(monitor, "label_ext")->isVisible(), ext_shown);
    QCOMPARE(label(monitor, "label_ext_temp")->isVisible(), ext_shown);
    QCOMPARE(monitor.size(), QSize(monitor.fixed_width(), height));
    QCOMPARE(monitor.windowTitle(), QString("Line-4 Monitor"));
}

void Test_monitor::hidden_rows_keep_their_last_text()
{
    Monitor monitor(nullptr);
    monitor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&monitor, Event_wait::ms));
    monitor.update_data_mon_dialog(reading(1, 36.6, 22.25, 6));
    QCOMPARE(monitor.height(), 140);
    monitor.update_data_mon_dialog(reading(2, 40, 30, 0));
    QCOMPARE(monitor.height(), 65);
    QVERIFY(!label(monitor, "label_head_temp")->isVisible());
    QVERIFY(!label(monitor, "label_ext_temp")->isVisible());
    QCOMPARE(label(monitor, "label_current")->text(), QString("2"));
    monitor.update_data_mon_dialog(reading(3, 41, 31, 4));
    QCOMPARE(label(monitor, "label_head_temp")->text(), QString("41"));
    QCOMPARE(label(monitor, "label_ext_temp")->text(), QString("22.25"));
    QCOMPARE(monitor.height(), 95);
}

void Test_monitor::every_reading_fits_beside_its_caption_data()
{
    QTest::addColumn<double>("value");
    // clang-format off
    QTest::newRow("small negative") << -1.23456789e-05;
    QTest::newRow("tiny negative") << -1.23456789e-300;
    QTest::newRow("large negative") << -8.88888e+307;
    QTest::newRow("plain") << -1234.56;
    // clang-format on
}

void Test_monitor::every_reading_fits_beside_its_caption()
{
    QFETCH(double, value);
    Monitor monitor(nullptr);
    monitor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&monitor, Event_wait::ms));
    monitor.update_data_mon_dialog(reading(value, value, value, 6));
    QTest::qWait(0);
    const QStringList captions = {"label_curr", "label_head", "label_ext"};
    for (int row = 0; row < captions.size(); ++row) {
        QLabel *caption = label(monitor, captions[row]);
        QLabel *shown = label(monitor, value_labels[row]);
        // The captions' text fits in them, and each value in its label, beside the caption.
        QVERIFY2(caption->contentsRect().width()
                >= caption->fontMetrics().horizontalAdvance(caption->text()),
            qPrintable(captions[row]));
        QVERIFY2(
            shown->contentsRect().width() >= shown->fontMetrics().horizontalAdvance(shown->text()),
            qPrintable(shown->text()));
        QVERIFY(caption->geometry().right() < shown->geometry().left());
        QVERIFY(shown->geometry().right() < monitor.width());
    }
}

void Test_monitor::follows_its_unit_across_a_reconnection()
{
    Sim_unit unit;
    QVERIFY(unit.start("127.0.40.3"));
    Monitor monitor(nullptr);
    // As the window's Monitor button connects it.
    connect_sink(unit.thread.get(), &monitor, &monitor);
    monitor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&monitor, Event_wait::ms));
    const QString name = unit.thread->snapshot().korvex_name;
    QVERIFY(name != "-");

    for (int connection = 0; connection < 2; ++connection) {
        monitor.setWindowTitle("stale");
        label(monitor, "label_current")->setText("stale");
        QVERIFY(unit.acquire());
        QTRY_COMPARE_WITH_TIMEOUT(monitor.windowTitle(), name + " Monitor", Sim_unit::wait_ms);
        QTRY_VERIFY_WITH_TIMEOUT(
            label(monitor, "label_current")->text() != "stale", Sim_unit::wait_ms);
        bool number = false;
        label(monitor, "label_current")->text().toDouble(&number);
        QVERIFY(number);
        QVERIFY(unit.stop_acquiring());
        unit.disconnect();
        if (connection == 0)
            QVERIFY(unit.connect());
    }
}

void Test_monitor::screenshot()
{
    Monitor monitor(nullptr);
    monitor.update_data_mon_dialog(reading(-123.456789, 36.6, 22.25, 6));
    monitor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&monitor, Event_wait::ms));
    QTest::qWait(50);
    const QString dir = QStringLiteral(KORVEX_BINARY_DIR "/screenshots");
    QVERIFY(QDir().mkpath(dir));
    QVERIFY(monitor.grab().save(dir + "/monitor.png"));
}

QTEST_MAIN(Test_monitor)
#include "test_monitor.moc"
