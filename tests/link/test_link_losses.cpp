// SPDX-License-Identifier: GPL-3.0-or-later
// Every sample that reached the link is published, whatever ends the stream: a lost wire, a
// stop the unit streams a little past, a refused stop whose reply the wire cuts anywhere.
#include "tests/link/sim_process.h"
#include "tests/link/unit_link.h"

#include "tests/support/event_waits.h"
#include <QtTest>

#include <memory>

namespace {

enum class Loss { peer_closes, sim_close, sim_reset, sim_killed };

// Every batch the link publishes, in the test's thread, in order.
class Published : public QObject
{
public:
    explicit Published(Dcct_thread *thread)
    {
        connect(
            thread, &Dcct_thread::samples_published, this,
            [this](const Sample_batch &published) {
                // Copied before it is read: taking a reference to the shared columns is what
                // orders this thread after the link's writes for the thread sanitizer, which
                // does not see Qt's event queue.
                // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
                const Sample_batch batch = published;
                if (!batch.isEmpty())
                    batches.append(batch);
                if (batch.acquisition_ended)
                    ends.append(counters().size());
            },
            Qt::QueuedConnection);
    }

    QList<quint64> counters() const
    {
        QList<quint64> all;
        for (const Sample_batch &batch : batches)
            for (const quint64 counter : batch.counter)
                all.append(counter);
        return all;
    }

    QList<double> currents() const
    {
        QList<double> all;
        for (const Sample_batch &batch : batches)
            for (const double current : batch.current)
                all.append(current);
        return all;
    }

    QList<Sample_batch> batches;
    // The number of samples published when each acquisition end arrived.
    QList<int> ends;
};

QList<quint64> one_to(quint64 last)
{
    QList<quint64> counters;
    for (quint64 n = 1; n <= last; ++n)
        counters.append(n);
    return counters;
}

// A receiver whose thread never runs: after the first batch the link keeps what it files,
// as it does for a recorder that lags.
struct Stalled_pacer
{
    QThread never_started;
    QObject receiver;
    Stalled_pacer() { receiver.moveToThread(&never_started); }
};

bool start_streaming(Unit_link &link)
{
    link.thread->enqueue_command(Command_id::query_frequency);
    link.thread->enqueue_command(Command_id::set_print, QStringLiteral("ON"));
    link.thread->enqueue_command(Command_id::set_acquisition, QStringLiteral("ON"));
    return QTest::qWaitFor([&] { return link.recorder->starts.size() == 1; }, wait_ms)
        && link.recorder->starts.first().acquiring;
}

// The sample lines "<n> 00 <n>.5" for n = first .. last.
QByteArray lines(int first, int last)
{
    QByteArray text;
    for (int n = first; n <= last; ++n)
        text += QByteArray::number(n) + " 00 " + QByteArray::number(n) + ".5\r";
    return text;
}

quint64 stats_number(const QByteArray &stats, const QByteArray &word)
{
    const QList<QByteArray> fields = stats.trimmed().split(' ');
    const int at = fields.indexOf(word);
    return at >= 0 && at + 1 < fields.size() ? fields.at(at + 1).toULongLong() : 0;
}

} // namespace

class Test_link_losses : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { register_dcct_data_metatype(); }
    void scripted_loss_publishes_every_sample_received_data();
    void scripted_loss_publishes_every_sample_received();
    void simulator_loss_publishes_every_sample_received_data();
    void simulator_loss_publishes_every_sample_received();
    void samples_after_the_stop_belong_to_it_data();
    void samples_after_the_stop_belong_to_it();
    void refused_stop_files_its_sample_line_however_cut_data();
    void refused_stop_files_its_sample_line_however_cut();
};

void Test_link_losses::scripted_loss_publishes_every_sample_received_data()
{
    QTest::addColumn<bool>("tcp");
    // clang-format off
    QTest::newRow("tcp peer closes") << true;
    QTest::newRow("pseudo-terminal closed") << false;
    // clang-format on
}

void Test_link_losses::scripted_loss_publishes_every_sample_received()
{
    QFETCH(bool, tcp);
    Unit_link link(tcp);
    QVERIFY(link.start_greeted());
    Published published(link.thread.get());
    Stalled_pacer pacer;
    link.thread->pace_by(&pacer.receiver);
    QVERIFY(start_streaming(link));

    const int sent = 3000;
    link.peer.send_samples(1, sent, 100);
    // Every line is in: the record carries the last one's current.
    QTRY_COMPARE_WITH_TIMEOUT(link.thread->snapshot().current, sent + 0.5, wait_ms);
    link.peer.go_away();
    QVERIFY(link.thread->wait(wait_ms));
    QTRY_COMPARE_WITH_TIMEOUT(published.ends.size(), 1, Event_wait::ms);
    QCOMPARE(published.counters(), one_to(sent));
    QCOMPARE(published.currents().last(), sent + 0.5);
    QCOMPARE(published.ends.first(), sent);
}

void Test_link_losses::simulator_loss_publishes_every_sample_received_data()
{
    QTest::addColumn<int>("loss");
    QTest::addColumn<bool>("tcp");
    // clang-format off
    QTest::newRow("tcp close")                 << int(Loss::sim_close) << true;
    QTest::newRow("tcp reset")                 << int(Loss::sim_reset) << true;
    QTest::newRow("simulator process ended")   << int(Loss::sim_killed) << true;
    QTest::newRow("pseudo-terminal renewed")   << int(Loss::sim_close) << false;
    // clang-format on
}

void Test_link_losses::simulator_loss_publishes_every_sample_received()
{
    QFETCH(int, loss);
    QFETCH(bool, tcp);
    Sim_process sim;
    QStringList arguments {"--control"};
    if (tcp)
        arguments << "--port"
                  << "0"
                  << "--first-address"
                  << "127.0.13.1";
    else
        arguments << "--serial"
                  << "--serial-link" << sim.temporary_path("korvex-");
    QVERIFY(sim.start(arguments));
    QVERIFY(!sim.units.isEmpty());
    const Sim_process::Unit &unit = sim.units.first();
    Dcct_thread thread(
        tcp ? Link_address::ethernet(unit.address, unit.port) : Link_address::serial(unit.link),
        20);
    Thread_recorder recorder(&thread);
    Published published(&thread);
    Stalled_pacer pacer;
    thread.pace_by(&pacer.receiver);
    thread.start();
    const struct Stop
    {
        Dcct_thread &thread;
        ~Stop()
        {
            thread.quit();
            thread.wait();
        }
    } stop {thread};
    QTRY_VERIFY_WITH_TIMEOUT(recorder.greeted(), wait_ms);
    thread.enqueue_command(Command_id::set_frequency, QStringLiteral("1000"));
    thread.enqueue_command(Command_id::query_frequency);
    thread.enqueue_command(Command_id::set_print, QStringLiteral("ON"));
    thread.enqueue_command(Command_id::set_acquisition, QStringLiteral("ON"));
    QTRY_VERIFY_WITH_TIMEOUT(!recorder.starts.isEmpty(), wait_ms);
    QVERIFY(recorder.starts.last().acquiring);

    // One batch goes out; then the link files more that the stalled receiver has not taken.
    QTRY_VERIFY_WITH_TIMEOUT(!published.batches.isEmpty(), wait_ms);
    const quint64 paced = quint64(published.counters().size());
    QTRY_VERIFY_WITH_TIMEOUT(stats_number(sim.ask("stats"), "last") > paced + 200, wait_ms);

    quint64 sent = 0;
    switch (Loss(loss)) {
    case Loss::sim_close:
        QVERIFY(sim.order("0 close"));
        sent = stats_number(sim.ask("stats"), "last");
        break;
    case Loss::sim_reset:
        QVERIFY(sim.order("0 reset"));
        sent = stats_number(sim.ask("stats"), "last");
        break;
    case Loss::sim_killed:
        sent = stats_number(sim.ask("stats"), "last");
        sim.kill();
        break;
    case Loss::peer_closes:
        break;
    }
    QVERIFY(thread.wait(wait_ms));
    QTRY_COMPARE_WITH_TIMEOUT(published.ends.size(), 1, Event_wait::ms);
    const QList<quint64> counters = published.counters();
    QVERIFY(!counters.isEmpty());
    // Counter by counter from the first, with nothing missing or repeated.
    QCOMPARE(counters, one_to(counters.last()));
    if (Loss(loss) == Loss::sim_close) {
        // A closed wire delivers all that was sent before it closed.
        QCOMPARE(counters.last(), sent);
    } else {
        // A reset may drop what was still under way; what the peer had sent before the order
        // had arrived when the link saw lines beyond it.
        QVERIFY2(counters.last() > paced + 200, qPrintable(QString::number(counters.last())));
        if (Loss(loss) == Loss::sim_killed)
            QVERIFY(counters.last() >= sent);
        else
            QVERIFY(counters.last() <= sent);
    }
}

void Test_link_losses::samples_after_the_stop_belong_to_it_data()
{
    // The stop's answer, in writes 30 ms apart.
    QTest::addColumn<QByteArrayList>("writes");
    QTest::addColumn<bool>("print_off_follows");
    using W = QByteArrayList;
    // clang-format off
    QTest::newRow("after the ACK, one write")         << W {"ACK\r" + lines(11, 20)} << false;
    QTest::newRow("after the ACK, later")             << W {"ACK\r", lines(11, 20)} << false;
    QTest::newRow("around the ACK, cut")              << W {lines(11, 14) + "AC", "K\r15 00 1", "5.5\r" + lines(16, 20)} << false;
    QTest::newRow("after the ACK, print:OFF next")    << W {"ACK\r", lines(11, 20)} << true;
    QTest::newRow("after the ACK, print:OFF at once") << W {"ACK\r" + lines(11, 20)} << true;
    // clang-format on
}

void Test_link_losses::samples_after_the_stop_belong_to_it()
{
    QFETCH(QByteArrayList, writes);
    QFETCH(bool, print_off_follows);
    Scripted_peer::Answer stop_answer;
    for (const QByteArray &bytes : writes)
        stop_answer.append({stop_answer.isEmpty() ? 0 : 30, bytes});
    Unit_link link;
    QVERIFY(link.start_greeted());
    Published published(link.thread.get());
    QVERIFY(start_streaming(link));
    link.peer.send_samples(1, 10, 5);
    QTRY_COMPARE_WITH_TIMEOUT(published.counters().size(), 10, wait_ms);

    link.unit.answer("acq:OFF", stop_answer);
    // print:OFF waits until the stop's trailing lines are sent, as a busy unit's would be.
    link.unit.answer("print:OFF", Scripted_peer::Answer {{60, "ACK\r"}});
    link.thread->enqueue_command(Command_id::set_acquisition, QStringLiteral("OFF"));
    if (print_off_follows)
        link.thread->enqueue_command(Command_id::set_print, QStringLiteral("OFF"));
    QTRY_COMPARE_WITH_TIMEOUT(published.ends.size(), 1, wait_ms);
    // The samples the unit sent after acknowledging belong to the acquisition: filed, then
    // its end.
    QCOMPARE(published.counters(), one_to(20));
    QCOMPARE(published.ends.first(), 20);
    QCOMPARE(published.batches.last().acquisition, published.batches.first().acquisition);
    QVERIFY(!link.thread->snapshot().acquiring);
}

void Test_link_losses::refused_stop_files_its_sample_line_however_cut_data()
{
    QTest::addColumn<int>("cut");
    const QByteArray reply = "1 00 1.5\rgarbage\rNAK\r";
    for (int cut = 1; cut < reply.size(); ++cut)
        QTest::newRow(qPrintable(QStringLiteral("cut after %1 bytes").arg(cut))) << cut;
}

void Test_link_losses::refused_stop_files_its_sample_line_however_cut()
{
    QFETCH(int, cut);
    const QByteArray reply = "1 00 1.5\rgarbage\rNAK\r";
    Unit_link link;
    QVERIFY(link.start_greeted());
    Published published(link.thread.get());
    QVERIFY(start_streaming(link));
    link.unit.answer("acq:OFF", Scripted_peer::Answer {{0, reply.left(cut)}, {20, reply.mid(cut)}});
    QList<Dcct_data> stop_reports;
    connect(
        link.thread.get(), &Dcct_thread::korvex_stop_acquire, this,
        [&](const Dcct_data &d) { stop_reports.append(d); }, Qt::QueuedConnection);
    link.thread->enqueue_command(Command_id::set_acquisition, QStringLiteral("OFF"));
    // The stream goes on only once the refusal is in, as a unit's would.
    QTRY_COMPARE_WITH_TIMEOUT(stop_reports.size(), 1, wait_ms);
    QVERIFY(stop_reports.first().acquiring);
    link.peer.send_samples(2, 6);
    QTRY_COMPARE_WITH_TIMEOUT(published.counters().size(), 6, wait_ms);
    QCOMPARE(published.counters(), one_to(6));
    QVERIFY(link.thread->snapshot().acquiring);
    QVERIFY(published.ends.isEmpty());
}

QTEST_GUILESS_MAIN(Test_link_losses)
#include "test_link_losses.moc"
