// SPDX-License-Identifier: GPL-3.0-or-later
#include "mqtt/mqtt_connection.h"

#include <QFileInfo>

#include <mosquitto.h>
#include <mqtt_protocol.h>

namespace {

constexpr int keepalive_s = 10;

struct Library
{
    Library() { mosquitto_lib_init(); }
    ~Library() { mosquitto_lib_cleanup(); }
};

void use_library()
{
    static Library library;
}

QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

} // namespace

struct Mqtt_callbacks
{
    static void on_connect(mosquitto *, void *self, int rc, int, const mosquitto_property *)
    {
        auto *connection = static_cast<Mqtt_connection *>(self);
        if (rc != 0) {
            emit connection->connection_refused(rc);
            emit connection->state_changed(false,
                QStringLiteral("the broker refused the connection: %1")
                    .arg(QString::fromUtf8(mosquitto_reason_string(rc))));
            return;
        }
        connection->forget_queue();
        {
            std::lock_guard<std::mutex> lock(connection->log_mutex);
            connection->last_error.clear();
        }
        connection->up = true;
        emit connection->state_changed(true, QString());
    }

    static void on_disconnect(mosquitto *, void *self, int rc, const mosquitto_property *)
    {
        auto *connection = static_cast<Mqtt_connection *>(self);
        const bool was_up = connection->up.exchange(false);
        connection->forget_queue();
        if (!was_up && rc == 0)
            return;
        const QString why
            = QString::fromUtf8(rc < 128 ? mosquitto_strerror(rc) : mosquitto_reason_string(rc));
        emit connection->state_changed(false, why);
    }

    static void on_publish(
        mosquitto *, void *self, int mid, int reason_code, const mosquitto_property *)
    {
        auto *connection = static_cast<Mqtt_connection *>(self);
        emit connection->published(mid, reason_code);
        std::lock_guard<std::recursive_mutex> lock(connection->queue_mutex);
        const auto found = connection->queued_sizes.find(mid);
        if (found == connection->queued_sizes.end())
            return;
        connection->queued -= found->second;
        connection->queued_sizes.erase(found);
    }

    static void on_message(
        mosquitto *, void *self, const mosquitto_message *m, const mosquitto_property *props)
    {
        auto *connection = static_cast<Mqtt_connection *>(self);
        const int kept = qMin(m->payloadlen, connection->incoming_limit + 1);
        const QByteArray payload(static_cast<const char *>(m->payload), qMax(0, kept));
        char *response_topic = nullptr;
        void *correlation = nullptr;
        uint16_t correlation_size = 0;
        mosquitto_property_read_string(props, MQTT_PROP_RESPONSE_TOPIC, &response_topic, false);
        mosquitto_property_read_binary(
            props, MQTT_PROP_CORRELATION_DATA, &correlation, &correlation_size, false);
        const QByteArray response(response_topic ? response_topic : "");
        const QByteArray correlation_data(static_cast<const char *>(correlation), correlation_size);
        free(response_topic); // the library allocated it
        free(correlation); // the library allocated it
        emit connection->message_arrived(
            QString::fromUtf8(m->topic), payload, response, correlation_data);
    }

    static void on_log(mosquitto *, void *self, int level, const char *text)
    {
        if (!(level & MOSQ_LOG_ERR))
            return;
        auto *connection = static_cast<Mqtt_connection *>(self);
        const QString error = QString::fromUtf8(text);
        {
            std::lock_guard<std::mutex> lock(connection->log_mutex);
            if (error == connection->last_error)
                return;
            connection->last_error = error;
        }
        emit connection->problem(error);
    }
};

Mqtt_connection::Mqtt_connection(QObject *parent) : QObject(parent) { }

Mqtt_connection::~Mqtt_connection()
{
    stop();
    if (client)
        mosquitto_destroy(client);
}

bool Mqtt_connection::start(const Mqtt_settings &settings, QString &why)
{
    use_library();
    client = mosquitto_new(utf8(settings.client_id).constData(), true, this);
    if (!client) {
        why = QStringLiteral("cannot make an MQTT client");
        return false;
    }
    mosquitto_int_option(client, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
    mosquitto_connect_v5_callback_set(client, &Mqtt_callbacks::on_connect);
    mosquitto_disconnect_v5_callback_set(client, &Mqtt_callbacks::on_disconnect);
    mosquitto_publish_v5_callback_set(client, &Mqtt_callbacks::on_publish);
    mosquitto_message_v5_callback_set(client, &Mqtt_callbacks::on_message);
    mosquitto_log_callback_set(client, &Mqtt_callbacks::on_log);
    mosquitto_reconnect_delay_set(
        client, unsigned(settings.reconnect_first_s), unsigned(settings.reconnect_longest_s), true);

    incoming_limit = qMax(0, settings.incoming_limit);
    has_will = !settings.will_topic.isEmpty();
    const QByteArray will_topic = utf8(settings.will_topic);
    if (has_will
        && mosquitto_will_set_v5(client, will_topic.constData(), settings.will_payload.size(),
               settings.will_payload.constData(), 1, true, nullptr)
            != MOSQ_ERR_SUCCESS) {
        why = QStringLiteral("the last will's topic is not valid");
        return false;
    }
    if (!settings.username.isEmpty()
        && mosquitto_username_pw_set(client, utf8(settings.username).constData(),
               settings.password.isEmpty() ? nullptr : utf8(settings.password).constData())
            != MOSQ_ERR_SUCCESS) {
        why = QStringLiteral("the broker login cannot be used");
        return false;
    }
    if (!settings.ca_file.isEmpty()) {
        if (!QFileInfo(settings.ca_file).isReadable()) {
            why = QStringLiteral("cannot read the CA file %1").arg(settings.ca_file);
            return false;
        }
        if (mosquitto_tls_set(
                client, utf8(settings.ca_file).constData(), nullptr, nullptr, nullptr, nullptr)
            != MOSQ_ERR_SUCCESS) {
            why = QStringLiteral("the CA file %1 cannot be used").arg(settings.ca_file);
            return false;
        }
    }
    // A broker not there yet is tried again by the network thread.
    const int rc = mosquitto_connect_async(
        client, utf8(settings.host).constData(), settings.port, keepalive_s);
    if (rc != MOSQ_ERR_SUCCESS && rc != MOSQ_ERR_ERRNO && rc != MOSQ_ERR_NO_CONN) {
        why = QStringLiteral("cannot connect to %1:%2: %3")
                  .arg(settings.host)
                  .arg(settings.port)
                  .arg(QString::fromUtf8(mosquitto_strerror(rc)));
        return false;
    }
    first_attempt_failed = rc != MOSQ_ERR_SUCCESS;
    if (mosquitto_loop_start(client) != MOSQ_ERR_SUCCESS) {
        why = QStringLiteral("cannot start the MQTT network thread");
        return false;
    }
    running = true;
    return true;
}

void Mqtt_connection::stop()
{
    if (!running)
        return;
    running = false;
    // Leaving with the will published tells the watchers the node went, as a crash would.
    mosquitto_disconnect_v5(client,
        has_will ? MQTT_RC_DISCONNECT_WITH_WILL_MSG : MQTT_RC_NORMAL_DISCONNECTION, nullptr);
    mosquitto_loop_stop(client, false);
    up = false;
}

Mqtt_connection::Outcome Mqtt_connection::publish_sample(
    const QString &topic, const QByteArray &payload)
{
    if (!up)
        return Outcome::offline;
    if (queued.load() + payload.size() > queue_limit.load())
        return Outcome::queue_full;
    std::lock_guard<std::recursive_mutex> lock(queue_mutex);
    int mid = 0;
    const int rc = mosquitto_publish_v5(client, &mid, utf8(topic).constData(), payload.size(),
        payload.constData(), 0, false, nullptr);
    if (rc != MOSQ_ERR_SUCCESS)
        return Outcome::offline;
    queued_sizes[mid] = payload.size();
    queued += payload.size();
    return Outcome::sent;
}

bool Mqtt_connection::publish(const QString &topic, const QByteArray &payload, int qos, bool retain)
{
    return mosquitto_publish_v5(client, nullptr, utf8(topic).constData(), payload.size(),
               payload.constData(), qos, retain, nullptr)
        == MOSQ_ERR_SUCCESS;
}

bool Mqtt_connection::reply(
    const QByteArray &response_topic, const QByteArray &correlation, const QByteArray &payload)
{
    mosquitto_property *properties = nullptr;
    if (!correlation.isEmpty())
        mosquitto_property_add_binary(&properties, MQTT_PROP_CORRELATION_DATA,
            correlation.constData(), quint16(correlation.size()));
    const bool ok = mosquitto_publish_v5(client, nullptr, response_topic.constData(),
                        payload.size(), payload.constData(), 1, false, properties)
        == MOSQ_ERR_SUCCESS;
    mosquitto_property_free_all(&properties);
    return ok;
}

bool Mqtt_connection::subscribe(const QString &pattern, int qos)
{
    return mosquitto_subscribe_v5(client, nullptr, utf8(pattern).constData(), qos, 0, nullptr)
        == MOSQ_ERR_SUCCESS;
}

int Mqtt_connection::publish_request(const QString &topic, const QByteArray &payload, int qos,
    const QString &response_topic, const QByteArray &correlation)
{
    mosquitto_property *properties = nullptr;
    if (!response_topic.isEmpty())
        mosquitto_property_add_string(
            &properties, MQTT_PROP_RESPONSE_TOPIC, utf8(response_topic).constData());
    if (!correlation.isEmpty())
        mosquitto_property_add_binary(&properties, MQTT_PROP_CORRELATION_DATA,
            correlation.constData(), quint16(correlation.size()));
    int mid = -1;
    const int rc = mosquitto_publish_v5(client, &mid, utf8(topic).constData(), payload.size(),
        payload.constData(), qos, false, properties);
    mosquitto_property_free_all(&properties);
    return rc == MOSQ_ERR_SUCCESS ? mid : -1;
}

void Mqtt_connection::forget_queue()
{
    // What the library held for a lost connection is never written.
    std::lock_guard<std::recursive_mutex> lock(queue_mutex);
    queued_sizes.clear();
    queued = 0;
}
