// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/cli_options.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class Mqtt_connection;
class QTextStream;

// What an operator follows of a unit's retained status, as one line of text: a change of the
// line is a change worth printing (counters and the clock are left out).
QString status_summary(const QByteArray &status_json);

// Follows one unit through the broker without taking its link: prints each change of its
// status, of its node's presence and of the broker, one timestamped line each. The connection
// reconnects by itself; only a broker that refuses the login ends the watch.
class Unit_watch : public QObject
{
    Q_OBJECT

public:
    Unit_watch(const Cli_options &options, QTextStream &out);
    ~Unit_watch() override;

    // False with why when the broker cannot be tried (a CA file that is not there, say).
    bool start(QString &why);
    void stop();

signals:
    // The watch cannot go on: the broker refused the login.
    void ended(int exit_status, const QString &why);

private:
    void broker_state(bool up, const QString &why);
    void message(const QString &topic, const QByteArray &payload);
    void node_message(const QByteArray &payload);
    void status_message(const QString &level, const QByteArray &payload);
    void print(const QString &text);

    const Cli_options &options;
    QTextStream &out;
    std::unique_ptr<Mqtt_connection> connection;
    QString broker_said; // the broker's state last printed
    QString node_said;
    QString unit_said;
    // The unit's topic level once its status has named it.
    QString level;
};
