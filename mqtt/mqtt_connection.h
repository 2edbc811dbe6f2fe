// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>
#include <mutex>
#include <unordered_map>

struct mosquitto;

struct Mqtt_settings
{
    QString host;
    int port = 1883;
    QString ca_file; // TLS when set
    QString username;
    QString password;
    QString client_id;
    // The broker's last will: published (retained) when the link to the client dies. None
    // when the topic is empty.
    QString will_topic;
    QByteArray will_payload;
    int reconnect_first_s = 1;
    int reconnect_longest_s = 30;
    // Incoming messages larger than this arrive cut to one byte more, so that their reader can
    // tell they were too large without the client holding them.
    int incoming_limit = 4096;
};

// One client of the broker (MQTT 5), the node's or a viewer's. The library's network thread reads
// and writes the socket and reconnects with growing waits; what it tells arrives in this object's
// thread as signals. Samples go out through a bounded queue of their own: past queue_limit bytes
// not yet written to the socket a batch is refused instead of queued, so a slow broker costs
// batches on this side only and never memory without bound.
class Mqtt_connection : public QObject
{
    Q_OBJECT

public:
    enum class Outcome { sent, queue_full, offline };

    explicit Mqtt_connection(QObject *parent = nullptr);
    ~Mqtt_connection() override;

    // False with why when the settings cannot be used (a CA file that is not there, say); a
    // broker that does not answer is no failure: the connection keeps trying.
    bool start(const Mqtt_settings &settings, QString &why);
    // Leaves the broker, so that it publishes the last will when there is one, and stops the
    // network thread.
    void stop();

    bool is_up() const { return up.load(); }
    // The first attempt of start() already failed (nothing listens there, say); the network
    // thread tries again all the same.
    bool unanswered_at_start() const { return first_attempt_failed; }
    // QoS 0 through the bounded queue.
    Outcome publish_sample(const QString &topic, const QByteArray &payload);
    bool publish(const QString &topic, const QByteArray &payload, int qos, bool retain);
    // Answers a request on its response topic with its correlation data.
    bool reply(
        const QByteArray &response_topic, const QByteArray &correlation, const QByteArray &payload);
    bool subscribe(const QString &pattern, int qos = 1);
    // A request: published with a response topic and correlation data (none when empty). The
    // message id, which published() names once the broker has answered a QoS 1 or 2 publish; -1
    // when the library did not take it.
    int publish_request(const QString &topic, const QByteArray &payload, int qos,
        const QString &response_topic, const QByteArray &correlation);

    qint64 queued_bytes() const { return queued.load(); }
    std::atomic<qint64> queue_limit {32 << 20};

signals:
    // up: the broker accepted the connection; otherwise why it was lost or refused.
    void state_changed(bool up, const QString &why);
    // The broker refused the connection with this MQTT 5 reason code (0x86: bad user name or
    // password, 0x87: not authorized...); state_changed follows.
    void connection_refused(int reason_code);
    // The broker answered the publish of message id mid: reason code 0 (or 0x10, no
    // subscribers) when it took it, 0x87 when this login may not publish there.
    void published(int mid, int reason_code);
    void message_arrived(const QString &topic, const QByteArray &payload,
        const QByteArray &response_topic, const QByteArray &correlation);
    // An error the library met on the way to the broker (TLS, refused login...), told once
    // until another one comes.
    void problem(const QString &text);

private:
    friend struct Mqtt_callbacks;
    void forget_queue();

    mosquitto *client = nullptr;
    bool running = false;
    bool has_will = false;
    bool first_attempt_failed = false;
    int incoming_limit = 4096;
    std::atomic<bool> up {false};
    std::atomic<qint64> queued {0};
    // Sample messages handed to the library and not yet written, by message id.
    std::recursive_mutex queue_mutex;
    std::unordered_map<int, int> queued_sizes;
    // The last error the library logged: each new one is told once.
    std::mutex log_mutex;
    QString last_error;
};
