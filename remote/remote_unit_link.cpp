// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/remote_unit_link.h"

#include "link/catalogue.h"
#include "link/sample_layout.h"
#include "mqtt/mqtt_connection.h"
#include "remote/broker_settings.h"
#include "remote/node_messages.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QUuid>

#include <cmath>
#include <optional>

namespace {

// Replies of this size and samples messages of the largest batch the layout allows.
constexpr int incoming_limit
    = Sample_layout::header_size + int(Sample_layout::max_count) * (8 + 4 * 8 + 1);
// The node answers every command itself, also when its unit does not: past this wait it is
// taken as gone.
constexpr int node_reply_wait_ms = 30000;
// MQTT 5 reason codes at or above this are failures.
constexpr int first_failure_code = 0x80;
// A publish the broker took but had no subscriber for: no node listens on that topic.
constexpr int no_subscribers = 0x10;
// CONNACK reason codes that refuse the login rather than the connection.
constexpr int bad_credentials = 0x86;
constexpr int not_authorized = 0x87;
constexpr int banned = 0x8A;
constexpr int bad_authentication_method = 0x8C;

// The settings the node carries out as its "set", by their catalogue names.
const char *node_setting_name(Command_id id)
{
    switch (id) {
    case Command_id::set_frequency:
        return "set_frequency";
    case Command_id::set_ts:
        return "set_ts";
    case Command_id::set_pturns:
        return "set_pturns";
    case Command_id::set_alarm_ulim:
        return "set_alarm_ulim";
    case Command_id::set_alarm_llim:
        return "set_alarm_llim";
    case Command_id::set_korvex_name:
        return "set_korvex_name";
    default:
        return nullptr;
    }
}

// Where a setting the node kept goes in the record: its status does not carry all of them.
void store_setting(Dcct_data &data, Command_id id, const QString &value)
{
    switch (id) {
    case Command_id::set_frequency:
        data.frequency = value;
        break;
    case Command_id::set_ts:
        data.ts = value;
        break;
    case Command_id::set_pturns:
        data.pturns = value;
        break;
    case Command_id::set_alarm_ulim:
        data.alarm_ulim = value;
        break;
    case Command_id::set_alarm_llim:
        data.alarm_llim = value;
        break;
    case Command_id::set_korvex_name:
        data.korvex_name = capped_unit_text(value);
        break;
    default:
        break;
    }
}

bool is_on(const QString &argument)
{
    return argument.trimmed().compare(QLatin1String("ON"), Qt::CaseInsensitive) == 0;
}

bool is_query(const Catalogue_row &row)
{
    return QByteArray(row.request).endsWith('?');
}

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

struct Remote_unit_link::Session
{
    Mqtt_connection mqtt;
    QTimer tick;
    QTimer login_deadline;
    QTimer reply_deadline;
    QString unit_topic;
    QString online_topic;
    QString reply_topic;
    bool broker_up = false;
    bool login_refused = false;
    bool node_online = false;
    bool status_seen = false;
    bool up = false;
    bool ended = false;
    QString unit_link_state;
    int probe_mid = -1;
    // The command sent and not yet answered.
    struct Pending
    {
        Command_id id;
        QString argument;
        QByteArray correlation;
        int mid = -1;
    };
    std::optional<Pending> pending;
    quint64 next_correlation = 1;
    // The last batch heard: its sequence number, the node's acquisition number and its last
    // counter.
    std::optional<quint64> last_sequence;
    std::optional<quint64> node_acquisition;
    std::optional<quint64> last_counter;
    bool undecodable_told = false;
};

Remote_unit_link::Remote_unit_link(const Link_address &address, int period, QObject *parent)
    : Dcct_thread(address, period, parent)
{ }

Remote_unit_link::~Remote_unit_link()
{
    quit();
    wait();
}

void Remote_unit_link::set_password(const QString &login_password)
{
    password = login_password;
}

void Remote_unit_link::run()
{
    greeted = false;
    commanding = false;
    rights_known = false;
    session = std::make_unique<Session>();
    if (open_session())
        exec();
    if (!session->ended && in_acquisition())
        end_acquisition();
    if (session->pending) {
        session->pending.reset();
        command_done();
    }
    // Leaves the broker and stops its network thread before what it reports to is gone.
    session->mqtt.stop();
    session.reset();
}

bool Remote_unit_link::open_session()
{
    Session &s = *session;
    const Broker_endpoint endpoint = address.broker_endpoint();
    s.unit_topic = address.topic_prefix() + QLatin1Char('/') + address.unit_level();
    s.online_topic = address.topic_prefix() + QStringLiteral("/online");
    const QString client_id
        = QStringLiteral("korvex-remote-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    s.reply_topic = QStringLiteral("korvex/reply/") + client_id;

    // What the client's network thread tells comes here through the worker's event loop.
    connect(
        &s.mqtt, &Mqtt_connection::state_changed, &s.tick,
        [this](bool is_up, const QString &why) { broker_state(is_up, why); }, Qt::QueuedConnection);
    connect(
        &s.mqtt, &Mqtt_connection::connection_refused, &s.tick,
        [this](int reason_code) {
            const int code = reason_code;
            if (code == bad_credentials || code == not_authorized || code == banned
                || code == bad_authentication_method)
                session->login_refused = true;
        },
        Qt::QueuedConnection);
    connect(
        &s.mqtt, &Mqtt_connection::message_arrived, &s.tick,
        [this](const QString &topic, const QByteArray &payload, const QByteArray &,
            const QByteArray &correlation) { message_arrived(topic, payload, correlation); },
        Qt::QueuedConnection);
    connect(
        &s.mqtt, &Mqtt_connection::published, &s.tick,
        [this](int mid, int reason_code) { publish_answered(mid, reason_code); },
        Qt::QueuedConnection);
    connect(&s.tick, &QTimer::timeout, &s.tick, [this] { tick(); });
    s.login_deadline.setSingleShot(true);
    connect(&s.login_deadline, &QTimer::timeout, &s.tick, [this] {
        const Session &now = *session;
        end_run(!now.broker_up ? Connection_code::broker_unreachable
                               : (now.node_online ? Connection_code::serial_not_answering
                                                  : Connection_code::node_offline));
    });
    s.reply_deadline.setSingleShot(true);
    connect(&s.reply_deadline, &QTimer::timeout, &s.tick,
        [this] { command_answered(false, tr("the node did not answer")); });

    Mqtt_settings settings = broker_settings(endpoint, password, client_id);
    settings.incoming_limit = incoming_limit;
    QString why;
    if (isInterruptionRequested() || !s.mqtt.start(settings, why)) {
        if (!isInterruptionRequested())
            tell_connection(Connection_code::broker_unreachable, false);
        return false;
    }
    // A broker that nothing answers for is told at once, not at the deadline; the table's
    // reconnection waits before the next attempt.
    if (s.mqtt.unanswered_at_start()) {
        tell_connection(Connection_code::broker_unreachable, false);
        return false;
    }
    s.login_deadline.start(login_timeout_ms);
    return true;
}

void Remote_unit_link::broker_state(bool is_up, const QString &why)
{
    Q_UNUSED(why)
    Session &s = *session;
    if (s.ended)
        return;
    if (!is_up) {
        end_run(s.login_refused ? Connection_code::broker_login_refused
                                : Connection_code::broker_unreachable);
        return;
    }
    s.broker_up = true;
    s.mqtt.subscribe(s.reply_topic, 1);
    s.mqtt.subscribe(s.online_topic, 1);
    s.mqtt.subscribe(s.unit_topic + QStringLiteral("/status"), 1);
    s.mqtt.subscribe(s.unit_topic + QStringLiteral("/samples"), 0);
    // The broker answers a QoS 1 publish with "not authorized" where the login may not write:
    // an empty message on the command topic, which the node ignores, finds out.
    s.probe_mid = s.mqtt.publish_request(
        s.unit_topic + QStringLiteral("/command"), QByteArray(), 1, QString(), QByteArray());
}

void Remote_unit_link::publish_answered(int mid, int reason_code)
{
    Session &s = *session;
    if (s.ended || mid < 0)
        return;
    if (mid == s.probe_mid) {
        s.probe_mid = -1;
        commanding = reason_code < first_failure_code;
        rights_known = true;
        emit command_rights_known(commanding);
        come_up_when_ready();
        return;
    }
    if (!s.pending || s.pending->mid != mid)
        return;
    if (reason_code >= first_failure_code)
        command_answered(false, tr("the broker does not let this login command the unit"));
    else if (reason_code == no_subscribers)
        command_answered(false, tr("the node is not listening"));
}

void Remote_unit_link::message_arrived(
    const QString &topic, const QByteArray &payload, const QByteArray &correlation)
{
    Session &s = *session;
    if (s.ended)
        return;
    if (topic == s.reply_topic) {
        reply_arrived(correlation, payload);
    } else if (topic == s.online_topic) {
        s.node_online = node_is_online(payload);
        if (!s.node_online)
            end_run(Connection_code::node_offline);
        else
            come_up_when_ready();
    } else if (topic == s.unit_topic + QStringLiteral("/status")) {
        status_arrived(payload);
    } else if (topic == s.unit_topic + QStringLiteral("/samples")) {
        samples_arrived(payload);
    }
}

void Remote_unit_link::status_arrived(const QByteArray &payload)
{
    Session &s = *session;
    const bool was_acquiring = copy_of_data().acquiring;
    bool read = false;
    QString link_state = s.unit_link_state;
    change_data([&](Dcct_data &data) { read = apply_node_status(payload, data, link_state); });
    if (!read)
        return;
    s.unit_link_state = link_state;
    s.status_seen = true;
    if (link_state != QLatin1String("connected") && s.up) {
        end_run(Connection_code::serial_not_answering);
        return;
    }
    if (!s.up) {
        come_up_when_ready();
        return;
    }
    const Dcct_data copy = copy_of_data();
    emit status_updated(copy);
    // Another client started or stopped it; this link's own start or stop is told with the
    // node's reply.
    const bool own_change = s.pending && s.pending->id == Command_id::set_acquisition;
    if (own_change)
        return;
    if (copy.acquiring && !was_acquiring)
        emit korvex_is_acquiring(copy);
    else if (!copy.acquiring && was_acquiring)
        emit korvex_stop_acquire(copy);
}

void Remote_unit_link::come_up_when_ready()
{
    Session &s = *session;
    if (s.up || s.ended || !s.node_online || !s.status_seen)
        return;
    if (s.unit_link_state != QLatin1String("connected")) {
        // The node has no link to its unit: to this side the unit does not answer.
        end_run(Connection_code::serial_not_answering);
        return;
    }
    if (!s.broker_up || !rights_known)
        return;
    s.up = true;
    s.login_deadline.stop();
    greeted = true;
    tell_connection(Connection_code::connected, true);
    const Dcct_data copy = copy_of_data();
    emit status_updated(copy);
    if (copy.acquiring)
        emit korvex_is_acquiring(copy);
    s.tick.start(period);
}

void Remote_unit_link::samples_arrived(const QByteArray &payload)
{
    Session &s = *session;
    if (!s.up)
        return;
    Published_batch published;
    QString why;
    if (!decode_batch(payload, published, why)) {
        if (!s.undecodable_told)
            qWarning().noquote()
                << QStringLiteral("%1: a samples message is not one: %2").arg(address.text(), why);
        s.undecodable_told = true;
        return;
    }
    const bool same_acquisition = s.node_acquisition == published.acquisition && in_acquisition();
    qint64 missing = 0;
    if (same_acquisition && s.last_sequence && published.sequence > *s.last_sequence + 1
        && s.last_counter && !published.counter.isEmpty()
        && published.counter.first() > *s.last_counter + 1)
        missing = qint64(published.counter.first() - *s.last_counter - 1);
    if (!same_acquisition) {
        if (published.counter.isEmpty())
            return; // the end of an acquisition this link never saw
        begin_acquisition(published.acquisition_start);
        s.node_acquisition = published.acquisition;
    }
    s.last_sequence = published.sequence;
    Sample_batch batch = to_sample_batch(published);
    batch.missing_before = missing;
    const Dcct_data record = copy_of_data();
    batch.unit_name = record.korvex_name;
    batch.firmware = record.korvex_f_ver;
    batch.head = record.dcct_des;
    if (!batch.isEmpty()) {
        s.last_counter = batch.counter.last();
        change_data([&batch](Dcct_data &data) {
            data.current = batch.current.last();
            if (!batch.head_temp.isEmpty())
                data.head_temp = batch.head_temp.last();
            if (!batch.ext_temp.isEmpty())
                data.ext_temp = batch.ext_temp.last();
            if (!batch.adc_temp.isEmpty())
                data.adc_temp = batch.adc_temp.last();
        });
        file_samples(batch);
    }
    if (published.flags & Sample_layout::Flag::acquisition_ended) {
        end_acquisition();
        s.node_acquisition.reset();
        s.last_counter.reset();
        return;
    }
    publish_filed();
}

void Remote_unit_link::tick()
{
    if (session->ended)
        return;
    publish_filed();
    // One command at a time, each until the node's reply; the report owed comes once the queue
    // is worked off, as after a direct link's exchanges.
    if (session->pending)
        return;
    Command_id id {};
    QString argument;
    if (take_next_command(id, argument)) {
        perform(id, argument);
        return;
    }
    report_owed_status();
}

void Remote_unit_link::perform(Command_id id, const QString &argument)
{
    const Catalogue_row *row = catalogue_row(id);
    if (id == Command_id::set_acquisition) {
        const bool on = is_on(argument);
        const QJsonObject command {
            {QStringLiteral("action"), on ? QStringLiteral("acquire") : QStringLiteral("stop")}};
        send_node_command(id, argument, compact(command));
        return;
    }
    if (const char *name = node_setting_name(id)) {
        const QJsonObject command {{QStringLiteral("action"), QStringLiteral("set")},
            {QStringLiteral("name"), QLatin1String(name)}, {QStringLiteral("value"), argument}};
        send_node_command(id, argument, compact(command));
        return;
    }
    // The node streams while its unit acquires, and this side reads the unit from its status:
    // printing and the queries are what the record already holds.
    if (id == Command_id::set_print || (row && is_query(*row))) {
        command_done();
        return;
    }
    refuse_here(id, argument,
        tr("%1 is not one of the node's commands")
            .arg(row ? QString::fromLatin1(row->request) : QString::number(int(id))));
}

void Remote_unit_link::send_node_command(
    Command_id id, const QString &argument, const QByteArray &payload)
{
    if (!commanding) {
        refuse_here(id, argument, tr("the broker does not let this login command the unit"));
        return;
    }
    Session &s = *session;
    const QByteArray correlation = QByteArray::number(s.next_correlation++);
    const int mid = s.mqtt.publish_request(
        s.unit_topic + QStringLiteral("/command"), payload, 1, s.reply_topic, correlation);
    s.pending = Session::Pending {id, argument, correlation, mid};
    if (mid < 0) {
        command_answered(false, tr("the broker is unreachable"));
        return;
    }
    s.reply_deadline.start(qMax(node_reply_wait_ms, 4 * reply_timeout));
}

void Remote_unit_link::reply_arrived(const QByteArray &correlation, const QByteArray &payload)
{
    Session &s = *session;
    if (!s.pending || correlation != s.pending->correlation)
        return;
    Node_reply reply;
    if (!read_node_reply(payload, reply)) {
        command_answered(false, tr("the node's reply is not one"));
        return;
    }
    command_answered(reply.done, reply.detail.isEmpty() ? reply.result : reply.detail);
}

void Remote_unit_link::command_answered(bool done, const QString &detail)
{
    Session &s = *session;
    if (!s.pending)
        return;
    const Session::Pending command = *s.pending;
    s.pending.reset();
    s.reply_deadline.stop();
    if (command.id == Command_id::set_acquisition) {
        const bool on = is_on(command.argument);
        if (done)
            change_data([on](Dcct_data &data) {
                data.acquiring = on;
                data.print_on = on;
            });
        else
            emit command_refused(detail);
        const Dcct_data copy = copy_of_data();
        if (on)
            emit korvex_start_acquire(copy);
        else
            emit korvex_stop_acquire(copy);
    } else if (done) {
        change_data(
            [&command](Dcct_data &data) { store_setting(data, command.id, command.argument); });
    } else {
        change_data([&command](Dcct_data &data) { ++data.refusals[int(command.id)]; });
        emit command_refused(detail);
    }
    command_done();
}

void Remote_unit_link::refuse_here(Command_id id, const QString &argument, const QString &why)
{
    emit command_refused(why);
    if (id == Command_id::set_acquisition) {
        // Answered as the unit's refusal is, so that the buttons go back.
        if (is_on(argument))
            emit korvex_start_acquire(copy_of_data());
        else
            emit korvex_stop_acquire(copy_of_data());
    } else {
        change_data([id](Dcct_data &data) { ++data.refusals[int(id)]; });
    }
    command_done();
}

void Remote_unit_link::end_run(Connection_code code)
{
    Session &s = *session;
    if (s.ended)
        return;
    s.ended = true;
    s.tick.stop();
    s.login_deadline.stop();
    s.reply_deadline.stop();
    if (s.pending) {
        s.pending.reset();
        command_done();
    }
    if (in_acquisition())
        end_acquisition(true);
    change_data([](Dcct_data &data) { data.reset(); });
    tell_connection(code, false);
    quit();
}

Dcct_thread *make_unit_link(const Link_address &address, int period, QObject *parent)
{
    if (address.is_broker())
        return new Remote_unit_link(address, period, parent);
    return new Dcct_thread(address, period, parent);
}
