// SPDX-License-Identifier: GPL-3.0-or-later
// korvex-cli against a simulated unit that floods it: 100 000 samples a second for seconds on
// end, over TCP and over a pseudo-terminal. The run ends as asked with exit status 0, every
// sample from the first is in the file once and in order, and the program's resident memory
// stays flat while the unit floods it.
#include "tests/link/sim_process.h"
#include "tests/support/process_memory.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

#include <cmath>

namespace {
// A sanitized program reads several times slower; the flood is then the same for it.
#if defined(__SANITIZE_ADDRESS__)
constexpr int frequency = 20000;
#else
constexpr int frequency = 100000;
#endif

int next_address_block()
{
    static int block = 0;
    return 150 + block++;
}
} // namespace

class Test_fault_table_cli : public QObject
{
    Q_OBJECT

private slots:
    void flooding_unit_data();
    void flooding_unit();
};

void Test_fault_table_cli::flooding_unit_data()
{
    QTest::addColumn<bool>("tcp");
    // clang-format off
    QTest::newRow("tcp") << true;
    QTest::newRow("serial") << false;
    // clang-format on
}

void Test_fault_table_cli::flooding_unit()
{
    QFETCH(bool, tcp);
    Sim_process sim;
    QStringList arguments;
    if (tcp)
        arguments << "--port"
                  << "0"
                  << "--first-address" << QStringLiteral("127.0.%1.1").arg(next_address_block());
    else
        arguments << "--serial"
                  << "--serial-link" << sim.temporary_path("korvex-");
    QVERIFY(sim.start(arguments));
    const Sim_process::Unit unit = sim.units.first();
    const QStringList where = tcp ? QStringList {"--tcp", unit.address, "--port", unit.port}
                                  : QStringList {"--serial", unit.link};

    QProcess setting;
    setting.start(QStringLiteral(KORVEX_CLI_PATH),
        where + QStringList {"run", QStringLiteral("6=%1").arg(frequency)});
    QVERIFY(setting.waitForFinished(30000));
    QCOMPARE(setting.exitCode(), 0);

    const QString out = sim.temporary_path("flood.tsv");
    QProcess acquiring;
    acquiring.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    acquiring.start(QStringLiteral(KORVEX_CLI_PATH),
        where + QStringList {"acquire", "--seconds", "4", "--out", out});
    QVERIFY(acquiring.waitForStarted(5000));
    QList<qint64> resident;
    QElapsedTimer running;
    running.start();
    while (!acquiring.waitForFinished(200) && running.elapsed() < 60000)
        resident.append(resident_kib(acquiring.processId()));
    QCOMPARE(acquiring.exitStatus(), QProcess::NormalExit);
    QCOMPARE(acquiring.exitCode(), 0);

    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    QVERIFY(lines.first().startsWith("time_s"));
    qint64 expected = 1;
    for (int i = 1; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        const double time = lines[i].left(lines[i].indexOf('\t')).toDouble();
        const qint64 counter = time == 0.0 ? 1 : std::llround(time * frequency);
        QVERIFY2(counter == expected,
            qPrintable(
                QString("line %1: counter %2, expected %3").arg(i).arg(counter).arg(expected)));
        ++expected;
    }
    // Four seconds at the full rate, less what the start and the stop take.
    QVERIFY2(expected > 2 * frequency, qPrintable(QString::number(expected)));

    if (!resident_memory_meaningful() || resident.size() < 6)
        return;
    const int half = resident.size() / 2;
    const qint64 first_half = *std::max_element(resident.begin(), resident.begin() + half);
    const qint64 second_half = *std::max_element(resident.begin() + half, resident.end());
    qInfo("korvex-cli resident: at most %lld KiB in the first half, %lld KiB in the second",
        first_half, second_half);
    QVERIFY2(second_half <= first_half + 16 * 1024 && second_half < 200 * 1024,
        qPrintable(QString("resident %1 KiB, then %2 KiB").arg(first_half).arg(second_half)));
}

QTEST_GUILESS_MAIN(Test_fault_table_cli)
#include "test_fault_table_cli.moc"
