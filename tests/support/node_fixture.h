// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>

// A private broker for one test: its own port and configuration in a temporary folder, never
// the system's broker.
class Broker_process
{
public:
    Broker_process();
    ~Broker_process();

    // Lines added to the configuration (password_file, acl_file, TLS...). The listener comes
    // first; with tls the listener needs the lines of a certificate.
    void add_configuration(const QString &lines) { extra += lines; }
    bool start();
    // Ends the broker at once, as a crash would.
    void kill();
    int port() const { return listen_port; }
    qint64 pid() const { return process.processId(); }
    QString path(const QString &name) const { return dir.filePath(name); }
    QString log() const;

private:
    bool start_on_port();

    QTemporaryDir dir;
    QProcess process;
    int listen_port = 0;
    bool has_run = false;
    QString extra;
};

// korvex-node run for a test, its log in a file the test reads.
class Node_process
{
public:
    explicit Node_process(QString folder) : folder(std::move(folder)) { }
    ~Node_process();

    bool start(const QString &configuration);
    void kill();
    // SIGTERM and wait; the exit code.
    int stop();
    QString log() const;
    bool log_has(const QString &text) const { return log().contains(text); }
    qint64 pid() const { return process.processId(); }

private:
    QString folder;
    QProcess process;
    int runs = 0;
};

struct Received_batch
{
    QString topic;
    quint64 sequence = 0;
    quint64 acquisition = 0;
    double start = 0.0;
    double frequency = 0.0;
    QVector<quint64> counter;
    QVector<double> current;
};

// The independent subscriber (python3-paho-mqtt), decoding the samples from the documented
// layout on its own.
class Watcher
{
public:
    explicit Watcher(QString folder) : folder(std::move(folder)) { }
    ~Watcher();

    // Subscribed once it returns true.
    bool start(int port, const QString &topic, const QStringList &login = {});
    void stop();
    // What arrived so far: JSON messages as "topic retain payload" lines, and batches.
    QStringList json_lines() const;
    QList<Received_batch> batches(const QString &topic_suffix = {}) const;
    QStringList bad_lines() const;
    // The last JSON payload on a topic that ends with suffix, empty when none came.
    QByteArray last_json(const QString &suffix) const;
    int samples(const QString &topic_suffix = {}) const;

private:
    QStringList lines() const;
    QString folder;
    QString out_path;
    QProcess process;
};

// One command with a response topic and correlation data: the reply's payload, or what went
// wrong ("no reply", "refused ...").
struct Command_answer
{
    int exit_code = -1;
    QString text;
};
Command_answer send_command(int port, const QString &topic, const QByteArray &payload,
    const QStringList &login = {}, double timeout_s = 60.0);

// The counters and currents of a recording file.
struct Recorded_samples
{
    bool ok = false;
    QVector<quint64> counter;
    QVector<double> current;
};
Recorded_samples read_recording(const QString &path);
// The .h5 files in folder, oldest first.
QStringList recording_files(const QString &folder);

QString node_program();
QString python_program();
QString client_script();
