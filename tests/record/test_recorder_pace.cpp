// SPDX-License-Identifier: GPL-3.0-or-later
#include "record/recorder.h"
#include "tests/link/unit_link.h"
#include "tests/record/h5_reader.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

// The recorder and the link it is attached to, against a scripted unit.
class Test_recorder_pace : public QObject
{
    Q_OBJECT

private slots:
    void stalled_owner_costs_the_recording_nothing();

private:
    QTemporaryDir folder;
};

void Test_recorder_pace::stalled_owner_costs_the_recording_nothing()
{
    // A unit link whose owner's thread does nothing while the unit floods it: the recorder,
    // attached to the link, paces it and writes every sample meanwhile.
    Unit_link link;
    QVERIFY(link.start_greeted());
    Recorder recorder;
    recorder.set_folder(folder.path());
    recorder.attach(link.thread.get());
    link.thread->unpublished_limit = 1000;
    link.thread->enqueue_command(Command_id::query_frequency);
    link.thread->enqueue_command(Command_id::set_print, QStringLiteral("ON"));
    link.thread->enqueue_command(Command_id::set_acquisition, QStringLiteral("ON"));
    QTRY_COMPARE_WITH_TIMEOUT(link.recorder->starts.size(), 1, wait_ms);
    QVERIFY(link.recorder->starts.first().acquiring);

    const int total = 50000;
    for (int first = 1; first <= total; first += 10000) {
        link.peer.send_samples(first, first + 9999, 500);
        QThread::msleep(200);
    }
    // Still without an event of the owner's: the link has read, filed and published all of it.
    QElapsedTimer stalled;
    stalled.start();
    const auto all_published = [&] {
        const Dcct_data d = link.thread->snapshot();
        return d.current == total + 0.5 && link.thread->unpublished_samples() == 0;
    };
    while (!all_published() && stalled.elapsed() < wait_ms)
        QThread::msleep(20);
    QVERIFY(all_published());
    QCOMPARE(link.recorder->batches.size(), 0);
    const Recorder::Summary summary = recorder.finish(link.thread.get());
    QCOMPARE(summary.samples, qint64(total));
    H5_reader file(summary.path);
    QVERIFY(file.is_open());
    const QVector<quint64> counters = file.counters();
    QCOMPARE(counters.size(), total);
    for (int i = 0; i < total; ++i)
        QCOMPARE(counters[i], quint64(i + 1));
}

QTEST_GUILESS_MAIN(Test_recorder_pace)
#include "test_recorder_pace.moc"
