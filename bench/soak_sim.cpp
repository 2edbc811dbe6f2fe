// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/soak_sim.h"

#include <QElapsedTimer>
#include <QRegularExpression>

// Runs a simulator as a child process and talks to it in lines over its standard input and output.
// start() gathers the announced units until the child says ready; after that order() and counts()
// write a request and take the answers through read_line(). Requests and answers share one pipe,
// so each caller has to read its own answers before the next request goes out.
Soak_sim::~Soak_sim()
{
    if (process.state() != QProcess::NotRunning) {
        process.terminate();
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished(5000);
    }
}

bool Soak_sim::start(const QString &program, const QStringList &arguments)
{
    // The child's stderr goes straight to ours, so its messages cannot mix with the reply lines
    // read from stdout.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments + QStringList {QStringLiteral("--control")});
    if (!process.waitForStarted(5000))
        return false;
    static const QRegularExpression tcp_unit(QStringLiteral("^unit \\d+ tcp (\\S+):(\\d+)$"));
    static const QRegularExpression serial_unit(QStringLiteral("^unit \\d+ serial \\S+ (\\S+)$"));
    for (;;) {
        const QString line = QString::fromLocal8Bit(read_line(5000));
        if (line.isEmpty())
            return false;
        // A ready without a recognised unit counts as a failed start; lines that fit neither
        // pattern are skipped.
        if (line == QLatin1String("ready"))
            return !units.isEmpty();
        QRegularExpressionMatch match = tcp_unit.match(line);
        if (match.hasMatch())
            units.append({match.captured(1), match.captured(2), {}});
        match = serial_unit.match(line);
        if (match.hasMatch())
            units.append({{}, {}, match.captured(1)});
    }
}

QByteArray Soak_sim::read_line(int timeout_ms)
{
    QElapsedTimer waited;
    waited.start();
    while (!process.canReadLine()) {
        // The limit covers the whole line, not each chunk: with 3000 of 5000 ms gone, the next
        // wait gets 2000.
        const qint64 left = timeout_ms - waited.elapsed();
        if (left <= 0 || !process.waitForReadyRead(int(left)))
            return {};
    }
    return process.readLine().trimmed();
}

bool Soak_sim::order(const QByteArray &line, QByteArray *answer)
{
    process.write(line + '\n');
    process.waitForBytesWritten(1000);
    const QByteArray reply = read_line(5000);
    if (answer)
        *answer = reply;
    return reply.startsWith("ok ");
}

QVector<Soak_sim::Unit_counts> Soak_sim::counts()
{
    // A unit whose line is missing or malformed keeps zeros.
    QVector<Unit_counts> all(units.size());
    process.write("stats\n");
    process.waitForBytesWritten(1000);
    for (int i = 0; i < units.size(); ++i) {
        const QByteArrayList words = read_line(5000).split(' ');
        // stats <unit> sent <n> last <counter>
        if (words.size() != 6 || words[0] != "stats")
            continue;
        const int unit = words[1].toInt();
        if (unit >= 0 && unit < all.size())
            all[unit] = {words[3].toLongLong(), words[5].toLongLong()};
    }
    return all;
}
