// SPDX-License-Identifier: GPL-3.0-or-later
// The rows the table remembers between starts: restored as they were, connected at start if the
// operator wants it, with the failures of that start told together in one box.
#include "app/device_table.h"

#include "app/remote_rows.h"
#include "link/dcct_thread.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QSet>

namespace {
// A remembered row keeps its address as the settings store it.
Link_address address_of(const Remembered_unit &unit)
{
    switch (unit.kind) {
    case Address_kind::tcp:
        return Link_address::ethernet(unit.host_address);
    case Address_kind::serial:
        return Link_address::serial(unit.port_name);
    case Address_kind::broker: {
        Broker_endpoint endpoint;
        endpoint.host = unit.host_address;
        endpoint.port = unit.broker_port;
        endpoint.ca_file = unit.ca_file;
        endpoint.username = unit.username;
        return Link_address::broker(endpoint, unit.topic_prefix, unit.unit_level);
    }
    }
    return {};
}

// Two addresses that reach the same unit have the same key.
QString unit_key(const Link_address &address)
{
    if (address.is_ethernet())
        return QStringLiteral("tcp %1 %2").arg(address.host(), address.tcp_port());
    if (address.is_broker()) {
        const Broker_endpoint endpoint = address.broker_endpoint();
        return QStringLiteral("broker %1 %2 %3 %4")
            .arg(endpoint.host, QString::number(endpoint.port), address.topic_prefix(),
                address.unit_level());
    }
    const QString canonical = QFileInfo(address.serial_port()).canonicalFilePath();
    return QStringLiteral("serial ") + (canonical.isEmpty() ? address.serial_port() : canonical);
}
} // namespace

int Device_table::add_unit_row(const Remembered_unit &unit)
{
    if (row_count() >= max_rows || row_using(address_of(unit), nullptr) >= 0)
        return -1;
    return add_address_row(address_of(unit));
}

int Device_table::add_unit_rows(const QList<Remembered_unit> &units)
{
    // One look-up per row for the addresses in use, and the tab order set once at the end.
    QSet<QString> used;
    for (const auto &u : rows)
        used.insert(unit_key(u->link_address));
    int left_out = 0;
    for (const Remembered_unit &unit : units) {
        const Link_address address = address_of(unit);
        const QString key = unit_key(address);
        if (used.contains(key))
            continue;
        if (row_count() >= max_rows) {
            ++left_out;
            continue;
        }
        used.insert(key);
        add_address_row(address, false);
    }
    order_tab_stops();
    return left_out;
}

void Device_table::connect_all_at_start()
{
    for (int r = 0; r < row_count(); ++r) {
        if (row(r).thread->isRunning())
            continue;
        connect_or_disconnect(r);
        row(r).connecting_at_start = true;
    }
}

void Device_table::note_failure_at_start(int r, const QString &text)
{
    row(r).connecting_at_start = false;
    failures_at_start.append(QStringLiteral("%1: %2").arg(unit_and_address(r), text));
    const QString all = tr("These units could not be connected at start:\n%1")
                            .arg(failures_at_start.join(QLatin1Char('\n')));
    if (failures_at_start_box) {
        failures_at_start_box->setText(all);
        return;
    }
    auto *box = new QMessageBox(
        QMessageBox::Critical, tr("Critical Error"), all, QMessageBox::Ok, window);
    box->setTextFormat(Qt::PlainText);
    box->setWindowModality(Qt::NonModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Closed, the next failures start a new list.
    QObject::connect(box, &QObject::destroyed, this, [this] { failures_at_start.clear(); });
    failures_at_start_box = box;
    box->show();
}

QList<Remembered_unit> Device_table::remembered_units() const
{
    QList<Remembered_unit> units;
    for (const auto &u : rows) {
        if (u->link_address.is_broker()) {
            units.append(remembered_remote_unit(u->link_address));
            continue;
        }
        Remembered_unit unit;
        unit.kind = u->link_address.is_ethernet() ? Address_kind::tcp : Address_kind::serial;
        unit.host_address = u->link_address.host();
        unit.port_name = u->link_address.serial_port();
        units.append(unit);
    }
    return units;
}
