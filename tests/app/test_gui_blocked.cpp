// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/app/window_fixture.h"

#include "app/recording_control.h"
#include "record/record_settings.h"
#include "tests/link/sim_process.h"
#include "tests/record/h5_reader.h"
#include "tests/support/event_waits.h"

#include <QDir>
#include <QSet>
#include <QSignalSpy>
#include <QStatusBar>
#include <QThread>
#include <QtTest>
#include <qcustomplot.h>

using namespace window_driver;

// A window that cannot run for a long time (a long save, a stalled desktop) while units stream
// fast: the units lose nothing, the recording holds every sample, the plot drops and says so.
class Test_gui_blocked : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        switch_off_update_checks();
        Record_settings::set_enabled(true);
        QDir(Record_settings::folder()).removeRecursively();
    }
    void init() { forget_remembered_rows(); }
    void blocked_window_costs_no_sample();

private:
    static QStringList recordings()
    {
        return QDir(Record_settings::folder()).entryList({"*.h5"}, QDir::Files, QDir::Name);
    }
};

void Test_gui_blocked::blocked_window_costs_no_sample()
{
    const int units = 2;
    const int blocked_s = 30;
    Sim_process sim;
    QVERIFY(sim.start({"--units", QString::number(units), "--port", "0", "--first-address",
        "127.0.64.1", "--control"}));
    Window_fixture window;
    QSignalSpy messages(window.statusBar(), &QStatusBar::messageChanged);
    for (int u = 0; u < units; ++u) {
        const int row = window.add_connected(sim, u);
        QVERIFY(row >= 0);
        Dcct_thread *thread = window.dcct_threads().at(row);
        thread->enqueue_command(Command_id::set_frequency, QStringLiteral("100000"));
        thread->enqueue_command(Command_id::query_status);
        QTRY_VERIFY_WITH_TIMEOUT(thread->queue_length() == 0, Event_wait::ms);
    }
    for (int u = 0; u < units; ++u)
        button(window, u, Column::acquisition)->click();
    for (int u = 0; u < units; ++u)
        QTRY_COMPARE_WITH_TIMEOUT(
            button(window, u, Column::acquisition)->text(), QString("STOP ACQ"), Event_wait::ms);
    QTest::qWait(500);

    // The window's thread does nothing at all for the whole time.
    QThread::sleep(blocked_s);

    QTest::qWait(500);
    for (int u = 0; u < units; ++u)
        button(window, u, Column::acquisition)->click();
    for (int u = 0; u < units; ++u)
        QTRY_COMPARE_WITH_TIMEOUT(
            button(window, u, Column::acquisition)->text(), QString("Acquire"), Event_wait::ms);

    // What each unit sent, and that none of them overflowed its buffer.
    const QByteArrayList stats = sim.ask("stats", units);
    QCOMPARE(stats.size(), units);
    QMap<QString, qint64> sent_by_name;
    for (int u = 0; u < units; ++u) {
        const QByteArrayList words = stats[u].split(' ');
        QCOMPARE(words.size(), 6);
        const int unit = words[1].toInt();
        Dcct_thread *thread = window.dcct_threads().at(unit);
        QVERIFY2(!thread->snapshot().error, qPrintable(QString::number(unit)));
        QVERIFY(button(window, unit, Column::status)->text() != QLatin1String("Error"));
        QCOMPARE(words[3], words[5]); // the counter ran on with every line: nothing dropped
        sent_by_name[thread->snapshot().korvex_name] += words[3].toLongLong();
    }

    // Every sample sent is in the recording, once and in order.
    const QStringList files = recordings();
    QCOMPARE(files.size(), units);
    qint64 recorded = 0;
    QMap<QString, qint64> recorded_by_name;
    for (const QString &name : files) {
        H5_reader file(QDir(Record_settings::folder()).filePath(name));
        QVERIFY(file.is_open());
        const QVector<quint64> counters = file.counters();
        QVERIFY(counters.size() > blocked_s * 100000);
        QCOMPARE(counters.first(), quint64(1));
        for (int i = 1; i < counters.size(); ++i)
            QVERIFY2(counters[i] == counters[i - 1] + 1, qPrintable(QString::number(i)));
        recorded += counters.size();
        recorded_by_name[name.section(QLatin1Char('_'), 0, -2)] += counters.size();
    }
    const auto described = [](const QMap<QString, qint64> &counts) {
        QStringList text;
        for (auto it = counts.begin(); it != counts.end(); ++it)
            text.append(QStringLiteral("%1: %2").arg(it.key()).arg(it.value()));
        return text.join(QStringLiteral(", "));
    };
    QVERIFY2(recorded_by_name == sent_by_name,
        qPrintable(
            described(recorded_by_name) + " recorded, " + described(sent_by_name) + " sent"));

    // The plot kept the newest samples of each unit, dropped the rest, and said so once each.
    QCustomPlot *plot = window.findChild<QCustomPlot *>("customPlot");
    for (int u = 0; u < units; ++u) {
        const int drawn = plot->graph(4 * u)->data()->size();
        QVERIFY2(drawn > 0 && drawn < recorded / units, qPrintable(QString::number(drawn)));
    }
    // Once per spell of falling behind (counted exactly by the mailbox's own test); a loaded
    // machine may add a short spell of its own before or after the blocked one.
    QSet<QString> told;
    for (const QList<QVariant> &message : messages) {
        const QString text = message.first().toString();
        if (text.contains("the plot fell behind and dropped"))
            told.insert(text.section(QLatin1Char(':'), 0, 0));
    }
    QCOMPARE(told.size(), units);
}

QTEST_MAIN(Test_gui_blocked)
#include "test_gui_blocked.moc"
