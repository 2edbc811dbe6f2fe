// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <limits>
#include <optional>

// The kinds of address a remembered row may have. Each is stored by its name, so a kind added
// later is one more name, and a name this program does not know is refused rather than taken
// for one it does.
enum class Address_kind { tcp, serial, broker };

// The name a kind is stored under ("tcp", "serial", "broker").
QString address_kind_name(Address_kind kind);
// The kind stored under name; none for a name of no kind this program knows.
std::optional<Address_kind> address_kind_named(const QString &name);

// How one row of the device table reaches its unit.
struct Remembered_unit
{
    Address_kind kind = Address_kind::tcp;
    QString host_address; // tcp; broker: the broker's host
    QString port_name; // serial
    // broker: how the broker is reached (TLS against ca_file when set, the login's user name;
    // the password is never stored here) and the unit's topics under it.
    int broker_port = 0;
    QString ca_file;
    QString username;
    QString topic_prefix;
    QString unit_level;

    bool operator==(const Remembered_unit &other) const
    {
        return kind == other.kind && host_address == other.host_address
            && port_name == other.port_name && broker_port == other.broker_port
            && ca_file == other.ca_file && username == other.username
            && topic_prefix == other.topic_prefix && unit_level == other.unit_level;
    }
};

// The view as the operator left it at the last quit.
struct Kept_view
{
    QByteArray window_geometry; // QWidget::saveGeometry
    QByteArray table_splitter; // QSplitter::saveState of the plot above the table
    QByteArray plot_splitter; // and of the readout beside the plot
    int legend_alignment = 0; // Qt::Alignment; 0 where the plot puts it
    bool current_axis_follows = false;
    bool time_cursors = false;
    double cursor_a = 0.0; // seconds since the epoch
    double cursor_b = 0.0;
    bool range_statistics = false;
    QStringList hidden_traces; // by trace name
};

// Every persistent setting of the viewer goes through this class: one place
// for the keys, their types and their defaults. Each object opens the
// program's settings store (organisation "Halvorn", application
// "KORVEX Viewer", native format); short-lived objects are cheap, and what
// one writes the next one reads.
class Viewer_settings
{
public:
    static const QString organisation;
    static const QString application;

    Viewer_settings();

    // Called whenever a change could not be written to the store (a folder that cannot be
    // written, a full disk): the change then lasts only as long as the program runs. store_file
    // names the store. One notice for the whole program; empty to stop.
    static void set_unsaved_notice(std::function<void(const QString &store_file)> notice);

    // automaticUpdatesEnabled. When the key is absent the checks are on only
    // where an installer's maintenance tool sits beside the program: a
    // distribution package has none, and a box at every start helps no one.
    bool automatic_updates_enabled(bool maintenance_tool_installed) const;
    // Stores the setting at once; false when the store could not be written (the change then
    // lasts only as long as the program runs).
    bool set_automatic_updates_enabled(bool enabled);

    // plotMemoryBudgetMB: the stored budget of the plot's points in MiB, when it is a positive
    // whole number.
    std::optional<qint64> plot_memory_budget_mib() const;

    // Every setter writes at once and returns false when the store could not be written.
    // saveFolder: the folder of the file the operator saved last.
    QString save_folder() const;
    bool set_save_folder(const QString &folder);

    // unitRows: how each row of the device table reaches its unit, in table order, each entry
    // with its kind's name under "link". Entries without an address, or of a kind this program
    // does not know, are left out when read; so is a broker entry without a port from 1 to
    // 65535, a topic prefix or a unit level.
    // The first at_most rows remembered; stored_unit_rows tells how many there are in all.
    QList<Remembered_unit> unit_rows(int at_most = std::numeric_limits<int>::max()) const;
    int stored_unit_rows() const;
    bool set_unit_rows(const QList<Remembered_unit> &rows);

    // connectUnitsAtStart: the remembered rows are connected when the window opens (off when
    // absent).
    bool connect_units_at_start() const;
    bool set_connect_units_at_start(bool on);

    // reconnectLostLinks: a link lost without the operator is tried again (on when absent).
    bool reconnect_lost_links() const;
    bool set_reconnect_lost_links(bool on);

    // reconnectFirstDelayMs, reconnectLongestDelayMs: the wait before the first attempt after a
    // loss, doubled after each failed one up to the longest (1 s and 30 s when absent or not a
    // positive whole number); read only.
    int reconnect_first_delay_ms() const;
    int reconnect_longest_delay_ms() const;

    // The maker's page listing the program's updates, and the root of the
    // repository the maintenance tool downloads from; read with defaults so
    // that an installation can point them elsewhere, never written.
    QUrl repository_page() const;
    QUrl repository_root_page() const;

    // view/*: read as they were stored, each part that is absent or of the wrong type left at
    // its default.
    Kept_view kept_view() const;
    bool set_kept_view(const Kept_view &view);

    // traceColours: the colour ("#rrggbb") each trace has had, by trace name.
    QMap<QString, QString> trace_colours() const;
    bool set_trace_colours(const QMap<QString, QString> &colours);

    // Where the store is kept.
    QString file_name() const;

private:
    // Writes the changes out now; false (and the notice told) when they could not be.
    bool store();

    // Reading an array moves the store's current group, so const readers change it too.
    mutable QSettings settings;
};
