// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/broker_endpoint.h"
#include "link/link_address.h"
#include "remote/broker_directory.h"

#include <QDialog>
#include <QList>
#include <QString>

class Broker_unit_picker;
class QGroupBox;

namespace Ui {
class New_connection_dialog;
}

// Asks how a unit is reached: an IPv4 address over Ethernet, a serial port, or a broker at
// which a node serves it. It opens no link itself; the main window presets it, runs it and
// reads the choice back. For a broker, OK first checks what was typed (a refusal says what is
// wrong and keeps the dialog open), then lists the units the broker's nodes announce
// (Broker_unit_picker); the dialog is accepted once the operator has picked one or several.
class New_connection_dialog : public QDialog
{
    Q_OBJECT

public:
    explicit New_connection_dialog(QWidget *parent = nullptr);
    ~New_connection_dialog() override;

    void setConnection(bool isEthernet, const QString &ipAddress, const QString &portName);
    bool isEthernet() const;
    QString ipAddress() const;
    // The chosen port; a port typed by hand (a pseudo-terminal, which the system never lists)
    // counts as well.
    QString serialPortName() const;
    // The same, as one address; an Ethernet address is on the units' own TCP port.
    // A broker address presets the broker's fields (not the picked unit, which the list of
    // announced units offers again).
    void set_address(const Link_address &address);
    // For a broker, the first unit picked.
    Link_address address() const;

    bool is_broker() const;
    // Every unit picked at the broker, in the list's order; for Ethernet and serial the one
    // address.
    QList<Link_address> addresses() const;
    // What the nodes announced about the units picked; empty unless a broker was chosen.
    QList<Announced_unit> picked_units() const { return picked; }
    // The broker as typed (no password).
    Broker_endpoint broker_endpoint() const;
    // The login's password as typed; held only by the dialog's field, never stored by it.
    QString broker_password() const;
    // Presets the password (one the login store kept), shown as dots.
    void set_broker_password(const QString &password);

    void accept() override;

private slots:
    void toggle_groupBox_Eth();
    void toggle_groupBox_Serial();
    void toggle_groupBox_Broker();
    void showPortInfo(int index);

private:
    void refreshPortList();
    // The other two unchecked when one becomes checked; one checked when the last is unchecked.
    void keep_one_checked(const QGroupBox *changed, QGroupBox *fallback);
    // What is wrong with the broker's fields, empty when nothing.
    QString broker_refusal() const;
    void choose_ca_file();
    void units_picked(int result);

    Ui::New_connection_dialog *ui;
    Broker_unit_picker *picker = nullptr;
    QList<Announced_unit> picked;
};
