// SPDX-License-Identifier: GPL-3.0-or-later
#include "node/node_config.h"

#include "node/topic_names.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// A configuration or credentials file is small; a larger one is not one.
constexpr qint64 file_limit = 1 << 20;

bool read_small_file(const QString &path, QString &text, QString &why)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        why = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    const QByteArray bytes = file.read(file_limit + 1);
    if (bytes.size() > file_limit) {
        why = QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(file_limit);
        return false;
    }
    text = QString::fromUtf8(bytes);
    return true;
}

bool parse_number(const QString &value, qint64 minimum, qint64 maximum, qint64 &number)
{
    bool ok = false;
    number = value.toLongLong(&ok);
    return ok && number >= minimum && number <= maximum;
}

bool parse_switch(const QString &value, bool &on)
{
    if (value == QLatin1String("yes") || value == QLatin1String("on")
        || value == QLatin1String("true")) {
        on = true;
        return true;
    }
    if (value == QLatin1String("no") || value == QLatin1String("off")
        || value == QLatin1String("false")) {
        on = false;
        return true;
    }
    return false;
}

// Splits "key = value" lines; calls take for each, which says why a line is wrong.
template<typename Take>
bool parse_lines(const QString &text, QString &why, Take take)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0) {
            why = QStringLiteral("line %1: no \"key = value\"").arg(i + 1);
            return false;
        }
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        const QString problem = take(key, value);
        if (!problem.isEmpty()) {
            why = QStringLiteral("line %1: %2").arg(i + 1).arg(problem);
            return false;
        }
    }
    return true;
}

} // namespace

bool parse_unit_address(const QString &text, Link_address &address)
{
    if (text.startsWith(QLatin1String("serial:"))) {
        const QString port = text.mid(7);
        if (port.isEmpty())
            return false;
        address = Link_address::serial(port);
        return true;
    }
    static const QRegularExpression host_and_port(
        QStringLiteral("^([A-Za-z0-9.\\-]+)(?::([0-9]{1,5}))?$"));
    const QRegularExpressionMatch match = host_and_port.match(text);
    if (!match.hasMatch())
        return false;
    const QString port = match.captured(2);
    if (!port.isEmpty() && (port.toInt() < 1 || port.toInt() > 65535))
        return false;
    address = Link_address::ethernet(
        match.captured(1), port.isEmpty() ? Link_address::default_tcp_port() : port);
    return true;
}

bool parse_node_config(const QString &text, Node_config &config, QString &why)
{
    bool prefix_given = false;
    const bool ok = parse_lines(text, why, [&](const QString &key, const QString &value) {
        qint64 number = 0;
        if (key == QLatin1String("node_name")) {
            if (!is_topic_word(value))
                return QStringLiteral("node_name must be letters, digits, '-', '_' or '.'");
            config.node_name = value;
        } else if (key == QLatin1String("topic_prefix")) {
            if (!is_topic_prefix(value))
                return QStringLiteral("topic_prefix must be topic levels without '+' or '#'");
            config.topic_prefix = value;
            prefix_given = true;
        } else if (key == QLatin1String("broker_host")) {
            if (value.isEmpty())
                return QStringLiteral("broker_host is empty");
            config.broker_host = value;
        } else if (key == QLatin1String("broker_port")) {
            if (!parse_number(value, 1, 65535, number))
                return QStringLiteral("broker_port must be 1 to 65535");
            config.broker_port = int(number);
        } else if (key == QLatin1String("broker_ca_file")) {
            config.broker_ca_file = value;
        } else if (key == QLatin1String("broker_credentials_file")) {
            config.broker_credentials_file = value;
        } else if (key == QLatin1String("recording_folder")) {
            config.recording_folder = value;
        } else if (key == QLatin1String("recording_free_space_limit_mb")) {
            if (!parse_number(value, 0, qint64(1) << 30, number))
                return QStringLiteral("recording_free_space_limit_mb must be a number of MB");
            config.recording_free_space_limit = number << 20;
        } else if (key == QLatin1String("publish_samples")) {
            if (!parse_switch(value, config.publish_samples))
                return QStringLiteral("publish_samples must be yes or no");
        } else if (key == QLatin1String("publish_queue_kb")) {
            if (!parse_number(value, 16, qint64(4) << 20, number))
                return QStringLiteral("publish_queue_kb must be 16 to 4194304");
            config.publish_queue_bytes = number << 10;
        } else if (key == QLatin1String("status_interval_s")) {
            if (!parse_number(value, 1, 60, number))
                return QStringLiteral("status_interval_s must be 1 to 60");
            config.status_interval_ms = int(number * 1000);
        } else if (key == QLatin1String("reconnect_first_ms")) {
            if (!parse_number(value, 10, 600000, number))
                return QStringLiteral("reconnect_first_ms must be 10 to 600000");
            config.reconnect_first_ms = int(number);
        } else if (key == QLatin1String("reconnect_longest_ms")) {
            if (!parse_number(value, 10, 3600000, number))
                return QStringLiteral("reconnect_longest_ms must be 10 to 3600000");
            config.reconnect_longest_ms = int(number);
        } else if (key == QLatin1String("link_period_ms")) {
            if (!parse_number(value, 5, 1000, number))
                return QStringLiteral("link_period_ms must be 5 to 1000");
            config.link_period_ms = int(number);
        } else if (key == QLatin1String("unit")) {
            Link_address address;
            if (!parse_unit_address(value, address))
                return QStringLiteral("unit \"%1\" is no host[:port] or serial:PORT").arg(value);
            for (const Link_address &known : config.units)
                if (known.reaches_same_unit(address))
                    return QStringLiteral("unit \"%1\" is listed twice").arg(value);
            config.units.append(address);
        } else {
            return QStringLiteral("unknown key \"%1\"").arg(key);
        }
        return QString();
    });
    if (!ok)
        return false;
    if (config.node_name.isEmpty()) {
        why = QStringLiteral("node_name is missing");
        return false;
    }
    if (config.recording_folder.isEmpty()) {
        why = QStringLiteral("recording_folder is missing");
        return false;
    }
    if (config.units.isEmpty()) {
        why = QStringLiteral("no unit is listed");
        return false;
    }
    if (!prefix_given)
        config.topic_prefix = QStringLiteral("korvex/") + config.node_name;
    return true;
}

bool read_node_config(const QString &path, Node_config &config, QString &why)
{
    QString text;
    if (!read_small_file(path, text, why))
        return false;
    if (parse_node_config(text, config, why))
        return true;
    why = QStringLiteral("%1: %2").arg(path, why);
    return false;
}

bool read_broker_credentials(const QString &path, Broker_credentials &credentials, QString &why)
{
    QString text;
    if (!read_small_file(path, text, why))
        return false;
    const bool ok = parse_lines(text, why, [&](const QString &key, const QString &value) {
        if (key == QLatin1String("username"))
            credentials.username = value;
        else if (key == QLatin1String("password"))
            credentials.password = value;
        else // The value may be a password written on the wrong line: never repeat it.
            return QStringLiteral("unknown key");
        return QString();
    });
    if (!ok) {
        why = QStringLiteral("%1: %2").arg(path, why);
        return false;
    }
    if (credentials.username.isEmpty()) {
        why = QStringLiteral("%1: no username").arg(path);
        return false;
    }
    return true;
}
