// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/connection_code.h"
#include "link/dcct_data.h"
#include "link/link_address.h"
#include "link/reconnect_backoff.h"
#include "node/node_command.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class Dcct_thread;
class Mqtt_connection;
class QThread;
class Recorder;
class Sample_publisher;
struct Node_config;

// How a command ended, as its reply says it.
struct Command_outcome
{
    enum class Result { done, refused, failed };
    Result result = Result::done;
    QString detail;
};
using Command_reply = std::function<void(const Command_outcome &)>;

// One unit of the node: its link (tried again after waits that grow while it is lost), its
// recording, and its topics: status, samples and events out, commands in.
class Unit_service : public QObject
{
    Q_OBJECT

public:
    // The unit's batches are encoded and published in publishing_thread.
    Unit_service(const Link_address &address, const Node_config &config, Mqtt_connection &mqtt,
        Recorder &recorder, QThread *publishing_thread, QObject *parent = nullptr);
    ~Unit_service() override;

    void start();
    // Stops the acquisition's publication and ends the link (the recording ends with it).
    void shut_down();

    QString topic_level() const { return level; }
    QString address_text() const { return address.text(); }
    Dcct_thread *link() const { return thread.get(); }
    void take_command(const Node_command &command, const Command_reply &reply);

    // For a start of every unit together.
    bool usable() const;
    bool acquiring() const;
    bool is_trigger_master() const;
    bool arms_on_trigger() const;
    bool start_pending() const { return start_requested; }
    void request_start(const Command_reply &reply);
    void request_stop(const Command_reply &reply);
    void set_time_base(double epoch_seconds);

    // The broker is there (again): retained state goes out anew, what was missed is told.
    void broker_up();
    void publish_status();
    void publish_event(const QString &kind, QJsonObject details = {});
    void recording_state(const QString &path, qint64 bytes, bool open);
    void recording_warning(const QString &text);

signals:
    // The unit answered a start, whether it confirmed it or not.
    void start_answered(Unit_service *unit, bool acquiring);

private:
    void connection_changed(Connection_code code, bool connected);
    void status_arrived(const Dcct_data &record);
    void start_reported(const Dcct_data &record);
    void stop_reported(const Dcct_data &record);
    void found_acquiring(const Dcct_data &record);
    void run_ended();
    void attempt();
    void lose_link(const QString &why);
    void link_restored();
    void perform_setting(const Node_command &command, const Command_reply &reply);
    void check_settings();
    void fail_pending(const QString &why);
    void publishing_stalled(bool broker_gone);
    void tell_unpublished();
    QString topic(const char *leaf) const;
    QString unit_name() const;
    QJsonObject status_object() const;
    void publish_status_if_changed();

    const Link_address address;
    const Node_config &config;
    Mqtt_connection &mqtt;
    Recorder &recorder;
    const QString level;
    std::unique_ptr<Dcct_thread> thread;
    // After the link: gone before it.
    std::unique_ptr<Sample_publisher> publisher;
    Reconnect_backoff backoff;
    QTimer attempt_timer;
    QTimer status_timer;
    QTimer settings_timer;
    bool stopping = false;
    bool link_up = false;
    bool lost = false;
    bool resume_after_loss = false;
    QDateTime lost_at;
    QString link_state = QStringLiteral("connecting");
    Dcct_data last_record;
    QJsonObject last_status;

    // Replies owed for starts and stops, answered by the unit's next report of either.
    QList<Command_reply> start_replies;
    QList<Command_reply> stop_replies;
    bool start_requested = false;
    struct Pending_setting
    {
        const Node_setting *setting;
        QString value;
        Command_reply reply;
        qint64 deadline_ms;
    };
    QList<Pending_setting> settings_pending;

    QString recording_path;
    qint64 recording_bytes = 0;
    bool recording_open = false;
    QString recording_problem;
};
