// SPDX-License-Identifier: GPL-3.0-or-later
#include "node/unit_service.h"

#include "link/connection_code.h"
#include "link/dcct_thread.h"
#include "link/sample_batch.h"
#include "mqtt/mqtt_connection.h"
#include "node/node_config.h"
#include "node/sample_publisher.h"
#include "node/topic_names.h"
#include "record/recorder.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QJsonDocument>

namespace {

// Queued commands are polled: the link reports its queue through no signal.
constexpr int settings_poll_ms = 20;
// One exchange may take a late reply and six reads.
constexpr int reply_timeouts_per_exchange = 8;

QString now_text()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

qint64 monotonic_ms()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

// The status without what changes all the time: a change of the rest is published at once.
QJsonObject without_counts(QJsonObject status)
{
    for (const char *key :
        {"time", "published_batches", "unpublished_batches", "unpublished_samples"})
        status.remove(QLatin1String(key));
    QJsonObject recording = status.value(QLatin1String("recording")).toObject();
    recording.remove(QLatin1String("bytes"));
    status.insert(QLatin1String("recording"), recording);
    return status;
}

bool same_value(const QString &asked, const QString &answered)
{
    bool asked_number = false;
    bool answered_number = false;
    const double a = asked.toDouble(&asked_number);
    const double b = answered.toDouble(&answered_number);
    if (asked_number && answered_number)
        return a == b;
    return asked == answered;
}

} // namespace

Unit_service::Unit_service(const Link_address &address, const Node_config &config,
    Mqtt_connection &mqtt, Recorder &recorder, QThread *publishing_thread, QObject *parent)
    : QObject(parent), address(address), config(config), mqtt(mqtt), recorder(recorder),
      level(unit_topic_level(address)),
      thread(std::make_unique<Dcct_thread>(address, config.link_period_ms)),
      backoff(config.reconnect_first_ms, config.reconnect_longest_ms)
{
    Dcct_thread *link = thread.get();
    connect(link, &Dcct_thread::connection_changed, this, &Unit_service::connection_changed,
        Qt::QueuedConnection);
    connect(link, &Dcct_thread::status_updated, this, &Unit_service::status_arrived,
        Qt::QueuedConnection);
    connect(link, &Dcct_thread::korvex_start_acquire, this, &Unit_service::start_reported,
        Qt::QueuedConnection);
    connect(link, &Dcct_thread::korvex_stop_acquire, this, &Unit_service::stop_reported,
        Qt::QueuedConnection);
    connect(link, &Dcct_thread::korvex_is_acquiring, this, &Unit_service::found_acquiring,
        Qt::QueuedConnection);
    connect(link, &QThread::finished, this, &Unit_service::run_ended, Qt::QueuedConnection);
    // The recorder is a lossless sink and takes every sample; the broker path may drop: its
    // mailbox loses its oldest when the node cannot keep up, never holding the unit back.
    recorder.attach(link);
    publisher = std::make_unique<Sample_publisher>(
        link, publishing_thread, mqtt, topic("samples"), config.publish_samples);
    connect(publisher.get(), &Sample_publisher::spell_started, this,
        &Unit_service::publishing_stalled, Qt::QueuedConnection);
    connect(publisher.get(), &Sample_publisher::spell_ended, this, &Unit_service::tell_unpublished,
        Qt::QueuedConnection);

    attempt_timer.setSingleShot(true);
    connect(&attempt_timer, &QTimer::timeout, this, &Unit_service::attempt);
    status_timer.setInterval(config.status_interval_ms);
    connect(&status_timer, &QTimer::timeout, this, &Unit_service::publish_status);
    settings_timer.setInterval(settings_poll_ms);
    connect(&settings_timer, &QTimer::timeout, this, &Unit_service::check_settings);
}

Unit_service::~Unit_service()
{
    shut_down();
}

void Unit_service::start()
{
    status_timer.start();
    thread->start();
    thread->status_polling = true;
}

void Unit_service::shut_down()
{
    stopping = true;
    attempt_timer.stop();
    status_timer.stop();
    settings_timer.stop();
    if (thread->isRunning()) {
        thread->quit();
        thread->wait();
    }
}

QString Unit_service::topic(const char *leaf) const
{
    return config.topic_prefix + QLatin1Char('/') + level + QLatin1Char('/') + QLatin1String(leaf);
}

QString Unit_service::unit_name() const
{
    if (last_record.korvex_name.isEmpty() || last_record.korvex_name == QLatin1String("-"))
        return address.text();
    return last_record.korvex_name;
}

bool Unit_service::usable() const
{
    return thread->is_connected && thread->greeted && !thread->snapshot().error;
}

bool Unit_service::acquiring() const
{
    return thread->snapshot().acquiring;
}

bool Unit_service::is_trigger_master() const
{
    return thread->snapshot().trigger_out;
}

bool Unit_service::arms_on_trigger() const
{
    return thread->snapshot().trigger_in;
}

void Unit_service::set_time_base(double epoch_seconds)
{
    thread->set_time_base(epoch_seconds);
}

// --- the link -------------------------------------------------------------------------------

void Unit_service::connection_changed(Connection_code code, bool connected)
{
    if (stopping)
        return;
    if (connected) {
        if (code == Connection_code::connected)
            link_up = true;
        return;
    }
    // A time-out of one exchange leaves the link as it was.
    if (code == Connection_code::timeout)
        return;
    const bool was_up = link_up;
    link_up = false;
    if (was_up && code != Connection_code::closed)
        lose_link(connection_error_text(code));
    else if (was_up)
        lose_link(QStringLiteral("Connection Lost"));
}

void Unit_service::lose_link(const QString &why)
{
    fail_pending(QStringLiteral("the link to the unit was lost"));
    if (lost)
        return;
    lost = true;
    lost_at = QDateTime::currentDateTimeUtc();
    resume_after_loss = last_record.acquiring || start_requested;
    start_requested = false;
    backoff.restart();
    link_state = QStringLiteral("lost");
    qWarning().noquote()
        << QStringLiteral("unit %1 (%2): link lost: %3").arg(unit_name(), address.text(), why);
    publish_event(QStringLiteral("link_lost"), {{QStringLiteral("reason"), why}});
    last_record.acquiring = false;
    publish_status();
}

void Unit_service::run_ended()
{
    if (stopping)
        return;
    link_up = false;
    // A unit never reached, or one that closed the link before its greeting, is lost too: a
    // node keeps trying every unit it serves.
    if (!lost)
        lose_link(QStringLiteral("the unit could not be reached"));
    const int wait = backoff.take_wait();
    link_state = QStringLiteral("reconnecting");
    qInfo().noquote() << QStringLiteral("unit %1 (%2): attempt %3 in %4 s")
                             .arg(unit_name(), address.text())
                             .arg(backoff.attempts())
                             .arg(wait / 1000.0);
    attempt_timer.start(wait);
}

void Unit_service::attempt()
{
    if (stopping || thread->isRunning())
        return;
    thread->start();
    thread->status_polling = true;
}

void Unit_service::status_arrived(const Dcct_data &record)
{
    // Before the greeting and after a loss the record holds its reset values.
    if (stopping || !thread->is_connected || !thread->greeted)
        return;
    if (record.alarm_active != last_record.alarm_active
        || record.alarm_over != last_record.alarm_over)
        publish_event(QStringLiteral("alarm"),
            {{QStringLiteral("active"), record.alarm_active},
                {QStringLiteral("over"), record.alarm_over}});
    if (record.error != last_record.error)
        publish_event(QStringLiteral("error"), {{QStringLiteral("error"), record.error}});
    last_record = record;
    link_state = QStringLiteral("connected");
    if (lost)
        link_restored();
    publish_status_if_changed();
}

void Unit_service::publish_status_if_changed()
{
    if (without_counts(status_object()) != last_status)
        publish_status();
}

void Unit_service::link_restored()
{
    lost = false;
    backoff.restart();
    const qint64 seconds = lost_at.secsTo(QDateTime::currentDateTimeUtc());
    qInfo().noquote() << QStringLiteral("unit %1 (%2): link restored after %3 s")
                             .arg(unit_name(), address.text())
                             .arg(seconds);
    publish_event(QStringLiteral("link_restored"),
        {{QStringLiteral("lost_at"), lost_at.toString(Qt::ISODateWithMs)},
            {QStringLiteral("acquiring"), last_record.acquiring}});
    // As the window does: a unit that acquired when the link went acquires again; one that
    // kept acquiring is taken over when the link reports it.
    if (resume_after_loss && !last_record.acquiring)
        request_start({});
    resume_after_loss = false;
}

// --- acquisition ------------------------------------------------------------------------------

void Unit_service::request_start(const Command_reply &reply)
{
    if (!thread->is_connected || !thread->greeted) {
        if (reply)
            reply({Command_outcome::Result::failed, QStringLiteral("the unit is not connected")});
        return;
    }
    if (acquiring() && !start_requested) {
        if (reply)
            reply({Command_outcome::Result::done, QStringLiteral("the unit acquires already")});
        return;
    }
    if (reply)
        start_replies.append(reply);
    if (start_requested)
        return;
    start_requested = true;
    thread->status_polling = false;
    thread->enqueue_command(Command_id::query_frequency);
    thread->enqueue_command(Command_id::set_print, QStringLiteral("ON"));
    thread->enqueue_command(Command_id::set_acquisition, QStringLiteral("ON"));
}

void Unit_service::request_stop(const Command_reply &reply)
{
    if (!thread->is_connected || !thread->greeted) {
        if (reply)
            reply({Command_outcome::Result::failed, QStringLiteral("the unit is not connected")});
        return;
    }
    if (!acquiring() && !start_requested) {
        if (reply)
            reply({Command_outcome::Result::done, QStringLiteral("the unit was not acquiring")});
        return;
    }
    if (reply)
        stop_replies.append(reply);
    thread->enqueue_command(Command_id::set_acquisition, QStringLiteral("OFF"));
}

void Unit_service::start_reported(const Dcct_data &record)
{
    start_requested = false;
    last_record = record;
    const QList<Command_reply> replies = std::exchange(start_replies, {});
    if (record.acquiring) {
        qInfo().noquote() << QStringLiteral("unit %1 (%2): acquisition started at %3 Hz")
                                 .arg(unit_name(), address.text(), record.frequency);
        publish_event(QStringLiteral("acquisition_started"),
            {{QStringLiteral("frequency"), usable_frequency(record.frequency)},
                {QStringLiteral("acquisition_type"), qint64(record.acq_type)}});
        for (const Command_reply &reply : replies)
            reply({Command_outcome::Result::done, QStringLiteral("acquiring")});
    } else {
        thread->status_polling = true;
        const QString why
            = QStringLiteral("did not start acquiring. Check SD-Card if you are saving data on it");
        qWarning().noquote()
            << QStringLiteral("unit %1 (%2) %3").arg(unit_name(), address.text(), why);
        publish_event(QStringLiteral("acquisition_refused"), {{QStringLiteral("reason"), why}});
        for (const Command_reply &reply : replies)
            reply({Command_outcome::Result::refused, QStringLiteral("the unit ") + why});
    }
    publish_status();
    emit start_answered(this, record.acquiring);
}

void Unit_service::stop_reported(const Dcct_data &record)
{
    last_record = record;
    const QList<Command_reply> replies = std::exchange(stop_replies, {});
    if (!record.acquiring) {
        thread->status_polling = true;
        qInfo().noquote()
            << QStringLiteral("unit %1 (%2): acquisition stopped").arg(unit_name(), address.text());
        publish_event(QStringLiteral("acquisition_stopped"));
        for (const Command_reply &reply : replies)
            reply({Command_outcome::Result::done, QStringLiteral("stopped")});
    } else {
        for (const Command_reply &reply : replies)
            reply({Command_outcome::Result::refused,
                QStringLiteral("the unit did not confirm the stop and may still be acquiring")});
    }
    publish_status();
}

void Unit_service::found_acquiring(const Dcct_data &record)
{
    last_record = record;
    thread->status_polling = false;
    if (!record.print_on)
        thread->enqueue_command(Command_id::set_print, QStringLiteral("ON"));
    publish_event(QStringLiteral("acquisition_taken_over"),
        {{QStringLiteral("frequency"), usable_frequency(record.frequency)}});
    publish_status();
}

// --- commands -------------------------------------------------------------------------------

void Unit_service::take_command(const Node_command &command, const Command_reply &reply)
{
    using Action = Node_command::Action;
    switch (command.action) {
    case Action::acquire:
        request_start(reply);
        return;
    case Action::stop:
        request_stop(reply);
        return;
    case Action::set:
        perform_setting(command, reply);
        return;
    case Action::acquire_all:
    case Action::stop_all:
        reply({Command_outcome::Result::failed, QStringLiteral("a node command")});
        return;
    }
}

void Unit_service::perform_setting(const Node_command &command, const Command_reply &reply)
{
    if (!thread->is_connected || !thread->greeted) {
        reply({Command_outcome::Result::failed, QStringLiteral("the unit is not connected")});
        return;
    }
    // While the unit streams the link carries out nothing but the stop.
    if (acquiring() || start_requested) {
        reply({Command_outcome::Result::refused,
            QStringLiteral("the unit acquires: stop the acquisition first")});
        return;
    }
    thread->enqueue_command(command.setting->set, command.value);
    thread->enqueue_command(command.setting->query);
    thread->owe_status_report();
    const qint64 bound
        = 4 * (thread->period + qint64(reply_timeouts_per_exchange) * thread->reply_timeout);
    settings_pending.append({command.setting, command.value, reply, monotonic_ms() + bound});
    settings_timer.start();
}

void Unit_service::check_settings()
{
    const bool worked_off = thread->all_performed();
    const Dcct_data record = thread->snapshot();
    for (int i = settings_pending.size() - 1; i >= 0; --i) {
        const Pending_setting &pending = settings_pending[i];
        if (worked_off) {
            const QString answered = pending.setting->value(record);
            if (same_value(pending.value, answered))
                pending.reply({Command_outcome::Result::done, answered});
            else
                pending.reply({Command_outcome::Result::refused,
                    QStringLiteral("the unit answered \"%1\"").arg(answered)});
            publish_event(QStringLiteral("setting_changed"),
                {{QStringLiteral("name"), QLatin1String(pending.setting->name)},
                    {QStringLiteral("value"), answered}});
        } else if (monotonic_ms() > pending.deadline_ms) {
            pending.reply({Command_outcome::Result::failed, QStringLiteral("no answer in time")});
        } else {
            continue;
        }
        settings_pending.removeAt(i);
    }
    if (settings_pending.isEmpty())
        settings_timer.stop();
    if (worked_off) {
        last_record = record;
        publish_status();
    }
}

void Unit_service::fail_pending(const QString &why)
{
    const Command_outcome outcome {Command_outcome::Result::failed, why};
    for (const Command_reply &reply : std::exchange(start_replies, {}))
        reply(outcome);
    for (const Command_reply &reply : std::exchange(stop_replies, {}))
        reply(outcome);
    for (const Pending_setting &pending : std::exchange(settings_pending, {}))
        pending.reply(outcome);
    settings_timer.stop();
}

// --- samples --------------------------------------------------------------------------------

void Unit_service::publishing_stalled(bool broker_gone)
{
    qWarning().noquote() << QStringLiteral(
        "unit %1 (%2): %3: batches are not published until it is back; the recording has them")
                                .arg(unit_name(), address.text(),
                                    broker_gone ? QStringLiteral("the broker is unreachable")
                                                : QStringLiteral("publishing fell behind"));
}

void Unit_service::tell_unpublished()
{
    if (!mqtt.is_up())
        return;
    const Sample_publisher::Spell spell = publisher->take_spell();
    if (spell.empty())
        return;
    const QString reason = spell.broker_gone ? QStringLiteral("the broker was unreachable")
                                             : QStringLiteral("publishing fell behind");
    qWarning().noquote() << QStringLiteral("unit %1 (%2): %3 batches (%4 samples) not published "
                                           "since %5: %6; the recording has them")
                                .arg(unit_name(), address.text())
                                .arg(spell.batches)
                                .arg(spell.samples)
                                .arg(spell.since.toString(Qt::ISODateWithMs), reason);
    publish_event(QStringLiteral("batches_dropped"),
        {{QStringLiteral("batches"), spell.batches}, {QStringLiteral("samples"), spell.samples},
            {QStringLiteral("since"), spell.since.toString(Qt::ISODateWithMs)},
            {QStringLiteral("reason"), reason}, {QStringLiteral("recorded"), true}});
    publish_status();
}

// --- status and events ------------------------------------------------------------------------

QJsonObject Unit_service::status_object() const
{
    const Dcct_data &d = last_record;
    const Sample_publisher::Counts counts = publisher->counts();
    return {
        {QStringLiteral("node"), config.node_name},
        {QStringLiteral("unit"), level},
        {QStringLiteral("address"), address.text()},
        {QStringLiteral("link"), link_state},
        {QStringLiteral("name"), d.korvex_name},
        {QStringLiteral("firmware"), d.korvex_f_ver},
        {QStringLiteral("head"), d.dcct_des},
        {QStringLiteral("serial"), d.korvex_sn},
        {QStringLiteral("acquiring"), d.acquiring},
        {QStringLiteral("frequency"), usable_frequency(d.frequency)},
        {QStringLiteral("acquisition_type"), qint64(d.acq_type)},
        {QStringLiteral("trigger_master"), d.trigger_out},
        {QStringLiteral("ready"), d.korvex_ready},
        {QStringLiteral("errors"),
            QJsonObject {{QStringLiteral("error"), d.error},
                {QStringLiteral("sd_mount_error"), d.sd_mount_error},
                {QStringLiteral("sd_error"), d.sd_error}, {QStringLiteral("sd_full"), d.sd_full},
                {QStringLiteral("dcct_fault"), d.dcct_fault},
                {QStringLiteral("dcct_not_matched"), d.dcct_not_matched},
                {QStringLiteral("buffer_overflow"), d.buffer_overflow}}},
        {QStringLiteral("alarm"),
            QJsonObject {{QStringLiteral("active"), d.alarm_active},
                {QStringLiteral("on"), d.alarm_on}, {QStringLiteral("over"), d.alarm_over}}},
        {QStringLiteral("recording"),
            QJsonObject {{QStringLiteral("file"), recording_path},
                {QStringLiteral("bytes"), recording_bytes},
                {QStringLiteral("open"), recording_open},
                {QStringLiteral("problem"), recording_problem}}},
        {QStringLiteral("published_batches"), counts.published_batches},
        {QStringLiteral("unpublished_batches"), counts.unpublished_batches},
        {QStringLiteral("unpublished_samples"), counts.unpublished_samples},
        {QStringLiteral("time"), now_text()},
    };
}

void Unit_service::publish_status()
{
    if (!mqtt.is_up())
        return;
    const QJsonObject status = status_object();
    last_status = without_counts(status);
    mqtt.publish(topic("status"), QJsonDocument(status).toJson(QJsonDocument::Compact), 1, true);
}

void Unit_service::publish_event(const QString &kind, QJsonObject details)
{
    details.insert(QStringLiteral("event"), kind);
    details.insert(QStringLiteral("time"), now_text());
    details.insert(QStringLiteral("unit"), level);
    mqtt.publish(topic("events"), QJsonDocument(details).toJson(QJsonDocument::Compact), 1, false);
}

void Unit_service::broker_up()
{
    publish_status();
    tell_unpublished();
}

void Unit_service::recording_state(const QString &path, qint64 bytes, bool open)
{
    const bool changed = path != recording_path || open != recording_open;
    recording_path = path;
    recording_bytes = bytes;
    recording_open = open;
    if (changed)
        publish_status();
}

void Unit_service::recording_warning(const QString &text)
{
    recording_problem = text;
    qWarning().noquote()
        << QStringLiteral("unit %1 (%2): %3").arg(unit_name(), address.text(), text);
    publish_event(QStringLiteral("recording_problem"), {{QStringLiteral("text"), text}});
    publish_status();
}
