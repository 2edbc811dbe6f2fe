// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/node_messages.h"

#include "link/catalogue.h"
#include "link/dcct_data.h"
#include "link/sample_batch.h"
#include "link/sample_layout.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

// A node's texts are short; a long one is read only so far.
constexpr int message_limit = 64 * 1024;

bool read_object(const QByteArray &payload, QJsonObject &object)
{
    if (payload.size() > message_limit)
        return false;
    const QJsonDocument document = QJsonDocument::fromJson(payload);
    if (!document.isObject())
        return false;
    object = document.object();
    return true;
}

void take_text(const QJsonObject &object, const char *key, QString &into)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isString())
        into = capped_unit_text(value.toString());
}

void take_flag(const QJsonObject &object, const char *key, bool &into)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isBool())
        into = value.toBool();
}

} // namespace

bool node_is_online(const QByteArray &payload)
{
    QJsonObject object;
    return read_object(payload, object)
        && object.value(QLatin1String("state")).toString() == QLatin1String("online");
}

QStringList announced_units(const QByteArray &payload, QString &node_name)
{
    QStringList units;
    QJsonObject object;
    if (!read_object(payload, object))
        return units;
    take_text(object, "node", node_name);
    const QJsonArray listed = object.value(QLatin1String("units")).toArray();
    for (const QJsonValue unit : listed)
        if (unit.isString() && !unit.toString().isEmpty())
            units.append(capped_unit_text(unit.toString()));
    return units;
}

bool apply_node_status(const QByteArray &payload, Dcct_data &data, QString &link_state)
{
    QJsonObject status;
    if (!read_object(payload, status))
        return false;
    take_text(status, "link", link_state);
    take_text(status, "name", data.korvex_name);
    take_text(status, "firmware", data.korvex_f_ver);
    take_text(status, "head", data.dcct_des);
    take_text(status, "serial", data.korvex_sn);
    take_flag(status, "acquiring", data.acquiring);
    // The node streams whenever its unit acquires.
    data.print_on = data.acquiring;
    take_flag(status, "trigger_master", data.trigger_out);
    take_flag(status, "ready", data.korvex_ready);
    const QJsonValue frequency = status.value(QLatin1String("frequency"));
    if (frequency.isDouble() && std::isfinite(frequency.toDouble()))
        data.frequency = QString::number(frequency.toDouble(), 'g', 15);
    const QJsonValue acq_type = status.value(QLatin1String("acquisition_type"));
    if (acq_type.isDouble() && acq_type.toDouble() >= 0 && acq_type.toDouble() <= 0xFFFFFFFF)
        data.acq_type = quint32(acq_type.toDouble());
    const QJsonObject errors = status.value(QLatin1String("errors")).toObject();
    take_flag(errors, "error", data.error);
    take_flag(errors, "sd_mount_error", data.sd_mount_error);
    take_flag(errors, "sd_error", data.sd_error);
    take_flag(errors, "sd_full", data.sd_full);
    take_flag(errors, "dcct_fault", data.dcct_fault);
    take_flag(errors, "dcct_not_matched", data.dcct_not_matched);
    take_flag(errors, "buffer_overflow", data.buffer_overflow);
    const QJsonObject alarm = status.value(QLatin1String("alarm")).toObject();
    take_flag(alarm, "active", data.alarm_active);
    take_flag(alarm, "on", data.alarm_on);
    take_flag(alarm, "over", data.alarm_over);
    return true;
}

bool read_node_reply(const QByteArray &payload, Node_reply &reply)
{
    QJsonObject object;
    if (!read_object(payload, object))
        return false;
    reply.result = object.value(QLatin1String("result")).toString();
    reply.detail = capped_unit_text(object.value(QLatin1String("detail")).toString());
    reply.done = reply.result == QLatin1String("done");
    return true;
}

Sample_batch to_sample_batch(const Published_batch &published)
{
    Sample_batch batch;
    const double rate
        = std::isfinite(published.frequency) && published.frequency > 0 ? published.frequency : 0.0;
    // An unusable rate counts samples, as the direct link does.
    const double frequency = rate > 0 ? rate : 1.0;
    const double base
        = std::isfinite(published.acquisition_start) ? published.acquisition_start : 0.0;
    batch.frequency = rate;
    batch.acq_type = published.acq_type;
    batch.time_base = base;
    batch.counter = published.counter;
    const int n = batch.counter.size();
    batch.time.resize(n);
    batch.seconds.resize(n);
    for (int i = 0; i < n; ++i) {
        const double counter = double(batch.counter[i]);
        const double since_base = counter / frequency;
        batch.time[i] = base + since_base;
        batch.seconds[i] = batch.counter[i] == 1 ? 0.0 : since_base;
    }
    batch.current = published.current;
    batch.head_temp = published.head_temp;
    batch.ext_temp = published.ext_temp;
    batch.adc_temp = published.adc_temp;
    batch.status = published.status;
    // A batch without status bytes still carries one per sample for its readers.
    if (batch.status.size() != n)
        batch.status = QVector<quint8>(n, 0);
    if (batch.current.size() != n)
        batch.current = QVector<double>(n, 0.0);
    return batch;
}
