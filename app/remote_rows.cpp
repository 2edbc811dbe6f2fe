// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/remote_rows.h"

#include "app/device_table.h"
#include "app/unit_row.h"
#include "record/record_settings.h"
#include "record/recorder.h"
#include "remote/remote_unit_link.h"
#include "secrets/login_store.h"
#include "settings/viewer_settings.h"

#include <QAction>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTextDocument>

Remembered_unit remembered_remote_unit(const Link_address &address)
{
    const Broker_endpoint endpoint = address.broker_endpoint();
    Remembered_unit unit;
    unit.kind = Address_kind::broker;
    unit.host_address = endpoint.host;
    unit.broker_port = endpoint.port;
    unit.ca_file = endpoint.ca_file;
    unit.username = endpoint.username;
    unit.topic_prefix = address.topic_prefix();
    unit.unit_level = address.unit_level();
    return unit;
}

namespace {
QString login_key(const Broker_endpoint &endpoint)
{
    return Login_store::key_of(endpoint.username, endpoint.host, endpoint.port);
}

const Remote_unit_link *remote_link(const Dcct_thread *thread)
{
    return qobject_cast<const Remote_unit_link *>(thread);
}

void grey(QPushButton *button, bool greyed, const QString &why)
{
    button->setEnabled(!greyed);
    if (greyed && button->toolTip() != why)
        button->setToolTip(why);
    else if (!greyed && button->toolTip() == why)
        // Back to what the button does, as the table describes it.
        button->setToolTip(
            Qt::convertFromPlainText(button->accessibleName(), Qt::WhiteSpaceNormal));
}
} // namespace

Remote_rows::Remote_rows(
    Device_table &table, Recorder &recorder, QMenu *recording_menu, QWidget *window)
    : QObject(window), table(table), recorder(recorder), window(window),
      logins(new Login_store(this))
{
    // A remembered row connects once the store has answered for its login.
    table.set_start_gate([this](const Dcct_thread *thread) {
        return !is_remote(thread)
            || !reads_pending.contains(login_key(thread->address.broker_endpoint()));
    });
    connect(logins, &Login_store::read_finished, this,
        [this](const QString &login, bool found, const QString &password, const QString &) {
            reads_pending.remove(login);
            if (found && !passwords.contains(login))
                password_known(login, password);
            for (const QPointer<Dcct_thread> &thread : qAsConst(links))
                if (const int r = this->table.row_of_thread(thread); r >= 0)
                    this->table.start_waiting_run(r);
        });
    connect(logins, &Login_store::write_finished, this,
        [this](const QString &login, bool ok, const QString &why) {
            if (!ok)
                warn(tr("The password of %1 could not be kept (%2); it lasts until the "
                        "program ends.")
                         .arg(login, why));
        });
    record_here = recording_menu->addAction(tr("Record Remote &Units Here"));
    record_here->setObjectName(QStringLiteral("actionRecord_Remote_Units_Here"));
    record_here->setCheckable(true);
    record_here->setChecked(Record_settings::remote_units_recorded());
    record_here->setToolTip(tr("Units reached through a broker are recorded by their node; "
                               "switched on, this viewer records them as well"));
    connect(record_here, &QAction::toggled, this, &Remote_rows::record_remote_rows_here);
}

Remote_rows::~Remote_rows()
{
    for (const QMetaObject::Connection &delivery : qAsConst(recorded))
        QObject::disconnect(delivery);
}

void Remote_rows::password_typed(const Broker_endpoint &endpoint, const QString &password)
{
    const QString login = login_key(endpoint);
    if (passwords.value(login) != password || !passwords.contains(login))
        logins->write(login, password);
    password_known(login, password);
}

void Remote_rows::password_known(const QString &login, const QString &password)
{
    passwords.insert(login, password);
    for (const QPointer<Dcct_thread> &thread : qAsConst(links)) {
        auto *link = qobject_cast<Remote_unit_link *>(thread.data());
        // A running link read its password when it started; it takes the new one next time.
        if (link && !link->isRunning() && login_key(link->address.broker_endpoint()) == login)
            link->set_password(password);
    }
}

bool Remote_rows::is_remote(const Dcct_thread *thread)
{
    return remote_link(thread) != nullptr;
}

bool Remote_rows::may_command(const Dcct_thread *thread)
{
    const Remote_unit_link *link = remote_link(thread);
    return !link || !link->command_rights_are_known() || link->may_command();
}

void Remote_rows::show_rights(Unit_row &row)
{
    if (!is_remote(row.thread))
        return;
    const bool watch_only = !may_command(row.thread);
    const QString why = tr("The broker lets this login only watch %1: it may not command the "
                           "unit. Log in as an operator to set it up or start and stop it.")
                            .arg(row.thread->address.text());
    grey(row.configure_button, watch_only, why);
    grey(row.acquisition_button, watch_only, why);
}

void Remote_rows::wire_row(Unit_row &row)
{
    auto *link = qobject_cast<Remote_unit_link *>(row.thread);
    if (!link)
        return;
    links.insert(link, link);
    const QString login = login_key(link->address.broker_endpoint());
    if (passwords.contains(login)) {
        link->set_password(passwords.value(login));
    } else if (!reads_asked.contains(login)) {
        reads_pending.insert(login);
        // A remembered row: its password comes from the store, before the row is connected
        // as a rule; a connection made earlier is refused and tried again with it.
        reads_asked.insert(login);
        logins->read(login);
    }
    connect(
        link, &Remote_unit_link::command_rights_known, this,
        [this, link] {
            if (const int r = table.row_of_thread(link); r >= 0)
                table.show_face(r);
        },
        Qt::QueuedConnection);
    connect(
        link, &Remote_unit_link::command_refused, this,
        [this, link](const QString &detail) { command_refused(link, detail); },
        Qt::QueuedConnection);
    const Dcct_thread *key = link;
    connect(link, &QObject::destroyed, this, [this, key] { forget_row(key); });
    if (record_here->isChecked())
        attach_recorder(link);
}

void Remote_rows::forget_row(const Dcct_thread *thread)
{
    if (!links.remove(thread))
        return;
    QObject::disconnect(recorded.take(thread));
    if (QMessageBox *box = refusal_boxes.take(thread))
        box->close();
}

void Remote_rows::attach_recorder(Dcct_thread *thread)
{
    if (!recorded.contains(thread))
        recorded.insert(thread, recorder.attach(thread));
}

void Remote_rows::record_remote_rows_here(bool on)
{
    Record_settings::set_remote_units_recorded(on);
    for (const QPointer<Dcct_thread> &thread : qAsConst(links)) {
        if (!thread)
            continue;
        if (on) {
            attach_recorder(thread);
        } else if (recorded.contains(thread)) {
            // What was delivered before is written to its end; the file then closes.
            QObject::disconnect(recorded.take(thread));
            recorder.end_recording(thread);
        }
    }
}

void Remote_rows::warn(const QString &text)
{
    auto *box
        = new QMessageBox(QMessageBox::Warning, tr("Broker Login"), text, QMessageBox::Ok, window);
    box->setTextFormat(Qt::PlainText);
    box->setWindowModality(Qt::NonModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}

void Remote_rows::command_refused(const Dcct_thread *thread, const QString &detail)
{
    const int r = table.row_of_thread(thread);
    if (r < 0 || !table.takes_reports(r))
        return;
    const QString text = tr("%1: the node %2 did not carry out the command: %3")
                             .arg(table.unit_label(r), thread->address.node_name(), detail);
    if (QMessageBox *open = refusal_boxes.value(thread)) {
        open->setText(text);
        open->raise();
        return;
    }
    // Not modal: the trace and the other rows go on while the operator reads it.
    auto *box = new QMessageBox(
        QMessageBox::Warning, tr("Command Refused"), text, QMessageBox::Ok, window);
    box->setObjectName(QStringLiteral("command_refused_box"));
    box->setTextFormat(Qt::PlainText);
    box->setWindowModality(Qt::NonModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    refusal_boxes.insert(thread, box);
    box->show();
}
