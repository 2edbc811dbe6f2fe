// SPDX-License-Identifier: GPL-3.0-or-later
// Deliberate data races, built only for the ThreadSanitizer run: each must be reported with
// the suppressions of tests/tsan/tsan.supp in force, or those would hide the program's own
// races. CTest expects the three reports (see tests/tsan/CMakeLists.txt).
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <array>
#include <atomic>

namespace {

// A worker whose timer slot writes members the owner reads without taking a lock: the shape of
// a device thread whose owner read its record directly instead of through a snapshot.
class Careless_worker : public QThread
{
    Q_OBJECT

public:
    int counter = 0;
    // The worker only ever assigns one of these, which outlive every copy: the race on `text`
    // is then one of its pointer alone, which the sanitizer reports, and never a copy of a
    // string the worker has just freed, which would crash the canary instead.
    const std::array<QString, 4> texts {QStringLiteral("zero"), QStringLiteral("one"),
        QStringLiteral("two"), QStringLiteral("three")};
    QString text;
    double level = 0.0;
    std::atomic<int> ticks {0};

signals:
    void ticked();

protected:
    void run() override
    {
        QTimer timer;
        connect(
            &timer, &QTimer::timeout, &timer,
            [this] {
                ++counter;
                text = QString(texts[std::size_t(ticks % 4)]); // moved in: the inline swap is seen
                level = ticks * 0.5;
                ++ticks;
                emit ticked();
            },
            Qt::DirectConnection);
        timer.start(1);
        exec();
    }
};

// Keeps the owner's side of a race going while the worker ticks, so the two overlap.
template<typename Read>
void keep_reading(Read read)
{
    QElapsedTimer reading;
    reading.start();
    while (reading.elapsed() < 100) {
        read();
        QCoreApplication::processEvents();
        QThread::usleep(200);
    }
}

} // namespace

class Test_tsan_canary : public QObject
{
    Q_OBJECT

private slots:
    void plain_member_read_by_the_owner();
    void qt_value_read_by_the_owner();
    void member_read_in_a_queued_slot();
};

void Test_tsan_canary::plain_member_read_by_the_owner()
{
    Careless_worker worker;
    worker.start();
    int seen = 0;
    keep_reading([&] { seen = worker.counter; }); // the race: no lock, no atomic
    QVERIFY(seen >= 0);
    worker.quit();
    worker.wait();
}

void Test_tsan_canary::qt_value_read_by_the_owner()
{
    Careless_worker worker;
    worker.start();
    int longest = 0;
    keep_reading([&] {
        const QString copy = worker.text; // the race: the worker assigns it meanwhile
        longest = qMax(longest, int(copy.size()));
    });
    QVERIFY(longest < 100);
    worker.quit();
    worker.wait();
}

void Test_tsan_canary::member_read_in_a_queued_slot()
{
    Careless_worker worker;
    double read_in_slot = -1;
    connect(
        &worker, &Careless_worker::ticked, this, [&] { read_in_slot = worker.level; },
        Qt::QueuedConnection);
    worker.start();
    keep_reading([] {});
    QVERIFY(read_in_slot >= 0);
    worker.quit();
    worker.wait();
}

QTEST_GUILESS_MAIN(Test_tsan_canary)
#include "test_tsan_canary.moc"
