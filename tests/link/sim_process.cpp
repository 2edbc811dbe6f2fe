// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/link/sim_process.h"

#include <QFile>
#include <QRegularExpression>

#include <unistd.h>

QString Sim_process::program()
{
    return QStringLiteral(KORVEX_SIM_PATH);
}

// Blocks until the simulator prints "ready", filling units in the order their lines appear. Each
// wait has its own limit of 5 s, so the whole start may take longer.
bool Sim_process::start(const QStringList &arguments)
{
    process.setProgram(program());
    process.setArguments(arguments + QStringList {QStringLiteral("--log"), log_path()});
    // Standard error goes straight to the test's own output, which leaves standard output for the
    // lines parsed here and for control answers.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start();
    if (!process.waitForStarted(5000))
        return false;
    // The greedy address part runs to the last colon, so "a:b:4001" splits into "a:b" and "4001".
    static const QRegularExpression tcp_unit(QStringLiteral("^unit (\\d+) tcp (\\S+):(\\d+)$"));
    static const QRegularExpression serial_unit(
        QStringLiteral("^unit (\\d+) serial (\\S+) (\\S+)$"));
    QByteArray pending;
    // The second condition picks up lines already buffered when the wait fails, for instance
    // because the process has ended.
    while (process.waitForReadyRead(5000) || process.canReadLine()) {
        while (process.canReadLine()) {
            const QString line = QString::fromLocal8Bit(process.readLine()).trimmed();
            if (line == QLatin1String("ready"))
                return true;
            QRegularExpressionMatch match = tcp_unit.match(line);
            if (match.hasMatch()) {
                units.append({match.captured(2), match.captured(3), {}, {}});
                continue;
            }
            match = serial_unit.match(line);
            if (match.hasMatch())
                units.append({{}, {}, match.captured(2), match.captured(3)});
        }
    }
    return false;
}

Sim_process::~Sim_process()
{
    // Asks politely first and kills only after 5 s. The process has to be gone before the
    // temporary directory with its log is removed.
    if (process.state() != QProcess::NotRunning) {
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
}

QString Sim_process::log_path() const
{
    return dir.filePath(QStringLiteral("wire.log"));
}

QByteArrayList Sim_process::logged_requests(int unit) const
{
    QFile log(log_path());
    QByteArrayList requests;
    if (!log.open(QIODevice::ReadOnly))
        return requests;
    for (QByteArray line : log.readAll().split('\n')) {
        // <timestamp> <unit index> <request>; the request may itself be a single blank.
        const int first = line.indexOf(' ');
        // In "17 2  " the blanks at 2 and 4 are the separators and the one at 5 is the request.
        // The empty piece after the final newline has no blank and is skipped.
        const int second = line.indexOf(' ', first + 1);
        if (first < 0 || second < 0)
            continue;
        // A negative unit selects the requests of every unit.
        if (unit >= 0 && line.mid(first + 1, second - first - 1).toInt() != unit)
            continue;
        requests.append(line.mid(second + 1));
    }
    return requests;
}

double Sim_process::cpu_seconds() const
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(process.processId()));
    if (!stat.open(QIODevice::ReadOnly))
        return 0.0;
    // The text after the last ")" starts with the third field, so indexes 11 and 12 are fields 14
    // and 15, user and system time in clock ticks. At 100 ticks per second, 250 ticks make 2.5 s.
    const QByteArray text = stat.readAll();
    // Fields after the command name, which is in parentheses and may hold blanks.
    const QByteArrayList fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0.0;
    const double ticks = fields.at(11).toDouble() + fields.at(12).toDouble();
    return ticks / double(::sysconf(_SC_CLK_TCK));
}

// Runs a short-lived process of its own, so no started simulator is needed. A time-out gives an
// empty result.
QByteArray Sim_process::sd_dump(const QString &name, const QStringList &arguments)
{
    QProcess dump;
    dump.start(program(), arguments + QStringList {QStringLiteral("--sd-dump"), name});
    if (!dump.waitForFinished(30000))
        return {};
    return dump.readAllStandardOutput();
}

bool Sim_process::order(const QByteArray &line)
{
    process.write(line + '\n');
    if (!process.waitForBytesWritten(5000))
        return false;
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(5000))
            return false;
    }
    // Takes one line only; further lines of an answer would be read as the answer to the next
    // order. The blank counts: a bare "ok" is not a success.
    return process.readLine().startsWith("ok ");
}

// An empty result means a time-out or an empty answer line; the two look the same.
QByteArray Sim_process::ask(const QByteArray &line)
{
    process.write(line + '\n');
    if (!process.waitForBytesWritten(5000))
        return {};
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(5000))
            return {};
    }
    return process.readLine().trimmed();
}

QByteArrayList Sim_process::ask(const QByteArray &line, int count)
{
    QByteArrayList answer {ask(line)};
    // An empty line ends the answer early and stays in the list: with count 3, "a" and then an
    // empty line return two entries. A time-out returns what has come so far.
    while (answer.size() < count && !answer.last().isEmpty()) {
        while (!process.canReadLine())
            if (!process.waitForReadyRead(5000))
                return answer;
        answer.append(process.readLine().trimmed());
    }
    return answer;
}

void Sim_process::kill()
{
    process.kill();
    process.waitForFinished(5000);
}
