// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/broker_endpoint.h"

#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

class Dcct_thread;
class Link_address;
class Login_store;
struct Remembered_unit;
class Device_table;
class QAction;
class QMenu;
class QMessageBox;
class QWidget;
class Recorder;
struct Unit_row;

// A broker address as the settings remember it.
Remembered_unit remembered_remote_unit(const Link_address &address);

// What a row whose unit a node serves through a broker adds to a direct row: the broker
// login's password for its link, controls greyed while the login may only watch, a box when
// the node refuses a command, and recording at this viewer only when asked for (the node
// records every sample already).
class Remote_rows : public QObject
{
    Q_OBJECT

public:
    Remote_rows(Device_table &table, Recorder &recorder, QMenu *recording_menu, QWidget *window);
    ~Remote_rows() override;

    // The operator typed a login's password: the rows through that login take it at their
    // next start, and the login store keeps it for the next run.
    void password_typed(const Broker_endpoint &endpoint, const QString &password);

    // For a remote row: its link gets the password, its rights and refusals are shown, it is
    // recorded here when the switch says so. Nothing for a direct row.
    void wire_row(Unit_row &row);
    // The row's link is gone (the row removed): nothing more is recorded or shown of it.
    void forget_row(const Dcct_thread *thread);

    // The switch in the Recording menu: remote rows are recorded at this viewer too.
    QAction *record_here_action() const { return record_here; }

    static bool is_remote(const Dcct_thread *thread);
    // False only for a remote row whose login the broker lets watch and not command.
    static bool may_command(const Dcct_thread *thread);
    // Greys Setup and Acquire/STOP ACQ, saying why, while the row's login may only watch;
    // gives them back once it may command. Direct rows are left as they are.
    static void show_rights(Unit_row &row);

private:
    void command_refused(const Dcct_thread *thread, const QString &detail);
    void record_remote_rows_here(bool on);
    void warn(const QString &text);
    void attach_recorder(Dcct_thread *thread);
    void password_known(const QString &login, const QString &password);

    Device_table &table;
    Recorder &recorder;
    QWidget *window;
    QAction *record_here = nullptr;
    Login_store *logins;
    // The passwords typed or read from the store this run, by login (user@host:port); memory
    // only.
    QHash<QString, QString> passwords;
    QSet<QString> reads_asked;
    // Logins whose password the store has not answered for yet: their rows wait to connect.
    QSet<QString> reads_pending;
    // The remote links, each with its delivery to the recorder while recorded here.
    QHash<const Dcct_thread *, QPointer<Dcct_thread>> links;
    QHash<const Dcct_thread *, QMetaObject::Connection> recorded;
    // The refusal box of each row, while it is open: a second refusal updates it.
    QHash<const Dcct_thread *, QPointer<QMessageBox>> refusal_boxes;
};
