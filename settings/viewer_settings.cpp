// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/viewer_settings.h"

namespace {
const QString automatic_updates_key = QStringLiteral("automaticUpdatesEnabled");
const QString plot_budget_key = QStringLiteral("plotMemoryBudgetMB");
const QString save_folder_key = QStringLiteral("saveFolder");
const QString repository_page_key = QStringLiteral("updateRepositoryPage");
const QString repository_root_key = QStringLiteral("updateRepositoryRoot");
const QString unit_rows_key = QStringLiteral("unitRows");
const QString unit_link_key = QStringLiteral("link");
const QString unit_address_key = QStringLiteral("address");
const QString unit_port_key = QStringLiteral("serialPort");
const QString unit_broker_port_key = QStringLiteral("brokerPort");
const QString unit_ca_file_key = QStringLiteral("caFile");
const QString unit_username_key = QStringLiteral("username");
const QString unit_topic_prefix_key = QStringLiteral("topicPrefix");
const QString unit_level_key = QStringLiteral("unitLevel");
const QString connect_at_start_key = QStringLiteral("connectUnitsAtStart");
const QString reconnect_key = QStringLiteral("reconnectLostLinks");
const QString first_delay_key = QStringLiteral("reconnectFirstDelayMs");
const QString longest_delay_key = QStringLiteral("reconnectLongestDelayMs");
constexpr int default_first_delay_ms = 1000;
constexpr int default_longest_delay_ms = 30000;

const QString default_repository_page
    = QStringLiteral("https://updates.korvex.example.com/viewer/");
const QString default_repository_root = QStringLiteral("https://updates.korvex.example.com/");

// A function-local static is built on first use, whatever the order of static initialisation, and
// gives all Viewer_settings objects the same callback. It starts out empty.
std::function<void(const QString &)> &unsaved_notice()
{
    static std::function<void(const QString &)> notice;
    return notice;
}

// The part of a row's address its kind uses.
QString address_of(const Remembered_unit &unit)
{
    switch (unit.kind) {
    case Address_kind::tcp:
        return unit.host_address;
    case Address_kind::serial:
        return unit.port_name;
    case Address_kind::broker:
        return unit.host_address;
    }
    return {};
}

// A topic level a subscription could take for a wildcard, or that is not one level, would
// reach other topics than the unit's.
bool is_plain_topic(const QString &topic, bool one_level)
{
    if (topic.isEmpty() || topic.startsWith(QLatin1Char('/')) || topic.endsWith(QLatin1Char('/')))
        return false;
    for (const QChar c : topic) {
        if (c == QLatin1Char('+') || c == QLatin1Char('#') || c == QChar(0)
            || (one_level && c == QLatin1Char('/')))
            return false;
    }
    return true;
}

// The broker's port as stored: a whole number from 1 to 65535, written as such; 0 otherwise.
int stored_port(const QSettings &settings, const QString &key)
{
    bool ok = false;
    const int port = settings.value(key).toString().toInt(&ok);
    return ok && port > 0 && port <= 65535 ? port : 0;
}

// What a broker row needs to reach its unit; without all of it the entry is broken.
bool is_complete_broker_row(const Remembered_unit &unit)
{
    return !unit.host_address.isEmpty() && unit.broker_port != 0
        && is_plain_topic(unit.topic_prefix, false) && is_plain_topic(unit.unit_level, true);
}

// toInt() clears ok for an absent key or for text that is no int, so these fall back just as zero
// and negatives do: "abc", "0" and "-5" give fallback, "250" gives 250.
int positive_or(const QSettings &settings, const QString &key, int fallback)
{
    bool ok = false;
    const int value = settings.value(key).toInt(&ok);
    return ok && value > 0 ? value : fallback;
}
} // namespace

QString address_kind_name(Address_kind kind)
{
    switch (kind) {
    case Address_kind::tcp:
        return QStringLiteral("tcp");
    case Address_kind::serial:
        return QStringLiteral("serial");
    case Address_kind::broker:
        return QStringLiteral("broker");
    }
    return {};
}

std::optional<Address_kind> address_kind_named(const QString &name)
{
    for (Address_kind kind : {Address_kind::tcp, Address_kind::serial, Address_kind::broker}) {
        if (name == address_kind_name(kind))
            return kind;
    }
    return std::nullopt;
}

const QString Viewer_settings::organisation = QStringLiteral("Halvorn");
const QString Viewer_settings::application = QStringLiteral("KORVEX Viewer");

// The names are given here rather than taken from the application object, so
// that tools and tests without one read and write the same settings.
Viewer_settings::Viewer_settings() : settings(organisation, application) { }

void Viewer_settings::set_unsaved_notice(std::function<void(const QString &)> notice)
{
    unsaved_notice() = std::move(notice);
}

bool Viewer_settings::store()
{
    // setValue() alone may leave the change in memory for a while; sync() forces it out, so
    // status() must be asked after it to cover this write.
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return true;
    // Calling an empty std::function throws, so the notice is tested first.
    if (unsaved_notice())
        unsaved_notice()(settings.fileName());
    return false;
}

bool Viewer_settings::automatic_updates_enabled(bool maintenance_tool_installed) const
{
    // The argument is only the default for an absent key: a stored false wins even where a
    // maintenance tool is installed.
    return settings.value(automatic_updates_key, maintenance_tool_installed).toBool();
}

bool Viewer_settings::set_automatic_updates_enabled(bool enabled)
{
    settings.setValue(automatic_updates_key, enabled);
    return store();
}

QString Viewer_settings::file_name() const
{
    return settings.fileName();
}

std::optional<qint64> Viewer_settings::plot_memory_budget_mib() const
{
    bool ok = false;
    const qint64 value = settings.value(plot_budget_key).toLongLong(&ok);
    // Absent, non-numeric, zero and negative values all become nullopt, which leaves the choice of
    // a budget to the caller.
    if (!ok || value <= 0)
        return std::nullopt;
    return value;
}

QString Viewer_settings::save_folder() const
{
    return settings.value(save_folder_key).toString();
}

bool Viewer_settings::set_save_folder(const QString &folder)
{
    settings.setValue(save_folder_key, folder);
    return store();
}

QUrl Viewer_settings::repository_page() const
{
    // TolerantMode lets QUrl mend small slips in a hand-edited value, such as a space in the path.
    return QUrl(settings.value(repository_page_key, default_repository_page).toString(),
        QUrl::TolerantMode);
}

QUrl Viewer_settings::repository_root_page() const
{
    return QUrl(settings.value(repository_root_key, default_repository_root).toString(),
        QUrl::TolerantMode);
}

int Viewer_settings::stored_unit_rows() const
{
    const int count = settings.beginReadArray(unit_rows_key);
    settings.endArray();
    return count;
}

QList<Remembered_unit> Viewer_settings::unit_rows(int at_most) const
{
    QList<Remembered_unit> rows;
    const int count = settings.beginReadArray(unit_rows_key);
    for (int i = 0; i < count && rows.size() < at_most; ++i) {
        settings.setArrayIndex(i);
        const std::optional<Address_kind> kind
            = address_kind_named(settings.value(unit_link_key).toString());
        if (!kind)
            continue;
        Remembered_unit unit;
        unit.kind = *kind;
        unit.host_address = settings.value(unit_address_key).toString();
        unit.port_name = settings.value(unit_port_key).toString();
        if (unit.kind == Address_kind::broker) {
            unit.broker_port = stored_port(settings, unit_broker_port_key);
            unit.ca_file = settings.value(unit_ca_file_key).toString();
            unit.username = settings.value(unit_username_key).toString();
            unit.topic_prefix = settings.value(unit_topic_prefix_key).toString();
            unit.unit_level = settings.value(unit_level_key).toString();
            if (!is_complete_broker_row(unit))
                continue;
        }
        if (address_of(unit).isEmpty())
            continue;
        rows.append(unit);
    }
    settings.endArray();
    return rows;
}

bool Viewer_settings::set_unit_rows(const QList<Remembered_unit> &rows)
{
    // An array written shorter keeps its old entries beyond the new size.
    settings.remove(unit_rows_key);
    settings.beginWriteArray(unit_rows_key, rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(unit_link_key, address_kind_name(rows[i].kind));
        settings.setValue(unit_address_key, rows[i].host_address);
        settings.setValue(unit_port_key, rows[i].port_name);
        // Only a broker row has these, so the other kinds keep the form earlier versions read.
        if (rows[i].kind == Address_kind::broker) {
            settings.setValue(unit_broker_port_key, rows[i].broker_port);
            settings.setValue(unit_ca_file_key, rows[i].ca_file);
            settings.setValue(unit_username_key, rows[i].username);
            settings.setValue(unit_topic_prefix_key, rows[i].topic_prefix);
            settings.setValue(unit_level_key, rows[i].unit_level);
        }
    }
    settings.endArray();
    return store();
}

bool Viewer_settings::connect_units_at_start() const
{
    return settings.value(connect_at_start_key, false).toBool();
}

bool Viewer_settings::set_connect_units_at_start(bool on)
{
    settings.setValue(connect_at_start_key, on);
    return store();
}

bool Viewer_settings::reconnect_lost_links() const
{
    return settings.value(reconnect_key, true).toBool();
}

bool Viewer_settings::set_reconnect_lost_links(bool on)
{
    settings.setValue(reconnect_key, on);
    return store();
}

int Viewer_settings::reconnect_first_delay_ms() const
{
    return positive_or(settings, first_delay_key, default_first_delay_ms);
}

int Viewer_settings::reconnect_longest_delay_ms() const
{
    // Keeps the longest delay from falling below the first: with 60000 stored as the first and no
    // longest stored, the result is 60000, not 30000.
    return qMax(reconnect_first_delay_ms(),
        positive_or(settings, longest_delay_key, default_longest_delay_ms));
}
