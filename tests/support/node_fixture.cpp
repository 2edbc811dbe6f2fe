// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/node_fixture.h"

#include "tests/support/event_waits.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTest>
#include <QThread>

#include <hdf5.h>

#include <pwd.h>
#include <unistd.h>

namespace {

int free_port()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

QString read_text(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

bool write_text(const QString &path, const QString &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(text.toUtf8()) == text.toUtf8().size();
}

template<typename T>
QVector<T> read_dataset(hid_t file, const char *name, hid_t type)
{
    QVector<T> values;
    const hid_t set = H5Dopen2(file, name, H5P_DEFAULT);
    if (set < 0)
        return values;
    const hid_t space = H5Dget_space(set);
    hsize_t size = 0;
    H5Sget_simple_extent_dims(space, &size, nullptr);
    values.resize(int(size));
    if (size > 0 && H5Dread(set, type, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data()) < 0)
        values.clear();
    H5Sclose(space);
    H5Dclose(set);
    return values;
}

} // namespace

QString node_program()
{
    return QStringLiteral(KORVEX_BINARY_DIR "/korvex-node");
}

QString python_program()
{
    return QStringLiteral("/usr/bin/python3");
}

QString client_script()
{
    return QStringLiteral(KORVEX_SOURCE_DIR "/tests/node/node_client.py");
}

// --- broker ---------------------------------------------------------------------------------

Broker_process::Broker_process() : listen_port(free_port()) { }

Broker_process::~Broker_process()
{
    kill();
}

bool Broker_process::start()
{
    // A port found free may be taken by another run before the broker binds it: the broker then
    // ends, and a first start tries another port. A restart keeps its port, which its clients know.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (start_on_port())
            return true;
        if (has_run || process.state() == QProcess::Running)
            return false;
        listen_port = free_port();
    }
    return false;
}

bool Broker_process::start_on_port()
{
    // Started by root the broker would become the user "mosquitto", who cannot read the test's
    // private folder: it stays whoever runs the test.
    const passwd *user = getpwuid(getuid());
    const QString configuration
        = QStringLiteral("listener %1 127.0.0.1\npersistence false\nlog_dest stderr\nuser %2\n")
              .arg(listen_port)
              .arg(QString::fromLocal8Bit(user ? user->pw_name : "mosquitto"))
        + (extra.contains(QLatin1String("password_file"))
                ? QString()
                : QStringLiteral("allow_anonymous true\n"))
        + extra;
    if (!write_text(dir.filePath(QStringLiteral("broker.conf")), configuration))
        return false;
    // The log is appended across restarts: only what this start writes tells whether it runs.
    const qint64 log_start = QFileInfo(dir.filePath(QStringLiteral("broker.log"))).size();
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardOutputFile(dir.filePath(QStringLiteral("broker.log")), QIODevice::Append);
    process.start(QStringLiteral("mosquitto"), {"-c", dir.filePath(QStringLiteral("broker.conf"))});
    if (!process.waitForStarted())
        return false;
    // The broker says it runs once its listeners are open; a port that answers could be another
    // run's broker, so the broker's own word is what counts.
    QDeadlineTimer deadline(Event_wait::ms);
    while (!deadline.hasExpired()) {
        if (process.state() != QProcess::Running)
            return false;
        if (log().mid(int(log_start)).contains(QLatin1String(" running"))) {
            has_run = true;
            return true;
        }
        QThread::msleep(20);
    }
    return false;
}

void Broker_process::kill()
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.kill();
    process.waitForFinished();
}

QString Broker_process::log() const
{
    return read_text(dir.filePath(QStringLiteral("broker.log")));
}

// --- node -----------------------------------------------------------------------------------

Node_process::~Node_process()
{
    kill();
}

bool Node_process::start(const QString &configuration)
{
    ++runs;
    const QString config_path = folder + QStringLiteral("/node-%1.conf").arg(runs);
    if (!write_text(config_path, configuration))
        return false;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardOutputFile(folder + QStringLiteral("/node.log"), QIODevice::Append);
    process.start(node_program(), {config_path});
    return process.waitForStarted();
}

void Node_process::kill()
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.kill();
    process.waitForFinished();
}

int Node_process::stop()
{
    if (process.state() == QProcess::NotRunning)
        return process.exitCode();
    process.terminate();
    if (!process.waitForFinished(Event_wait::ms))
        return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QString Node_process::log() const
{
    return read_text(folder + QStringLiteral("/node.log"));
}

// --- watcher --------------------------------------------------------------------------------

Watcher::~Watcher()
{
    stop();
}

bool Watcher::start(int port, const QString &topic, const QStringList &login)
{
    out_path = folder + QStringLiteral("/watch-%1.txt").arg(port);
    QFile::remove(out_path);
    QStringList arguments {client_script(), "watch", "--port", QString::number(port), "--topic",
        topic, "--out", out_path};
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (login.size() == 2) {
        arguments << "--user" << login[0] << "--password-env"
                  << "KORVEX_TEST_PASSWORD";
        environment.insert(QStringLiteral("KORVEX_TEST_PASSWORD"), login[1]);
    }
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(python_program(), arguments);
    if (!process.waitForStarted())
        return false;
    QDeadlineTimer deadline(Event_wait::ms);
    while (!deadline.hasExpired() && process.state() == QProcess::Running) {
        if (lines().contains(QStringLiteral("ready")))
            return true;
        QThread::msleep(20);
    }
    return false;
}

void Watcher::stop()
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(Event_wait::ms)) {
        process.kill();
        process.waitForFinished();
    }
}

QStringList Watcher::lines() const
{
    QStringList all = read_text(out_path).split(QLatin1Char('\n'));
    // The last line may still be being written.
    all.removeLast();
    return all;
}

QStringList Watcher::json_lines() const
{
    QStringList found;
    for (const QString &line : lines())
        if (line.startsWith(QLatin1String("json ")))
            found << line.mid(5);
    return found;
}

QStringList Watcher::bad_lines() const
{
    QStringList found;
    for (const QString &line : lines())
        if (line.startsWith(QLatin1String("bad ")))
            found << line;
    return found;
}

QByteArray Watcher::last_json(const QString &suffix) const
{
    QByteArray last;
    for (const QString &line : json_lines()) {
        const QStringList parts = line.split(QLatin1Char(' '));
        if (parts.size() >= 3 && parts[0].endsWith(suffix))
            last = line.section(QLatin1Char(' '), 2).toUtf8();
    }
    return last;
}

QList<Received_batch> Watcher::batches(const QString &topic_suffix) const
{
    QList<Received_batch> found;
    Received_batch *current = nullptr;
    int expected = 0;
    for (const QString &line : lines()) {
        if (line.startsWith(QLatin1String("batch "))) {
            const QStringList p = line.split(QLatin1Char(' '));
            current = nullptr;
            if (p.size() != 8 || !p[1].contains(topic_suffix))
                continue;
            Received_batch batch;
            batch.topic = p[1];
            batch.sequence = p[2].toULongLong();
            batch.acquisition = p[3].toULongLong();
            batch.start = p[4].toDouble();
            batch.frequency = p[5].toDouble();
            expected = p[7].toInt();
            found.append(batch);
            current = &found.last();
        } else if (line.startsWith(QLatin1String("sample ")) && current && expected > 0) {
            const QStringList p = line.split(QLatin1Char(' '));
            current->counter.append(p.value(1).toULongLong());
            current->current.append(p.value(2).toDouble());
            --expected;
        }
    }
    return found;
}

int Watcher::samples(const QString &topic_suffix) const
{
    int count = 0;
    for (const Received_batch &batch : batches(topic_suffix))
        count += batch.counter.size();
    return count;
}

// --- commands and recordings ----------------------------------------------------------------

Command_answer send_command(int port, const QString &topic, const QByteArray &payload,
    const QStringList &login, double timeout_s)
{
    QProcess process;
    QStringList arguments {client_script(), "command", "--port", QString::number(port), "--topic",
        topic, "--payload", QString::fromUtf8(payload), "--timeout", QString::number(timeout_s)};
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (login.size() == 2) {
        arguments << "--user" << login[0] << "--password-env"
                  << "KORVEX_TEST_PASSWORD";
        environment.insert(QStringLiteral("KORVEX_TEST_PASSWORD"), login[1]);
    }
    process.setProcessEnvironment(environment);
    process.start(python_program(), arguments);
    Command_answer answer;
    if (!process.waitForFinished(int(timeout_s * 1000) + Event_wait::ms))
        return answer;
    answer.exit_code = process.exitCode();
    answer.text = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    return answer;
}

Recorded_samples read_recording(const QString &path)
{
    Recorded_samples samples;
    hid_t file = -1;
    // A file its writer left behind without closing it is read as one being written.
    H5E_BEGIN_TRY
    {
        file = H5Fopen(QFile::encodeName(path).constData(), H5F_ACC_RDONLY, H5P_DEFAULT);
    }
    H5E_END_TRY
    if (file < 0)
        file = H5Fopen(
            QFile::encodeName(path).constData(), H5F_ACC_RDONLY | H5F_ACC_SWMR_READ, H5P_DEFAULT);
    if (file < 0)
        return samples;
    samples.counter = read_dataset<quint64>(file, "counter", H5T_NATIVE_UINT64);
    samples.current = read_dataset<double>(file, "current", H5T_NATIVE_DOUBLE);
    H5Fclose(file);
    samples.ok = samples.counter.size() == samples.current.size();
    return samples;
}

QStringList recording_files(const QString &folder)
{
    QStringList files;
    const QFileInfoList found = QDir(folder).entryInfoList(
        {QStringLiteral("*.h5")}, QDir::Files, QDir::Time | QDir::Reversed);
    for (const QFileInfo &info : found)
        files << info.filePath();
    return files;
}
