// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/link_address.h"

#include <QDialog>
#include <QString>

namespace Ui {
class New_connection_dialog;
}

// Asks how a unit is reached: an IPv4 address over Ethernet or a serial port. It opens nothing
// itself; the main window presets it, runs it and reads the choice back.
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
    void set_address(const Link_address &address);
    Link_address address() const;

private slots:
    void toggle_groupBox_Eth();
    void toggle_groupBox_Serial();
    void showPortInfo(int index);

private:
    void refreshPortList();

    Ui::New_connection_dialog *ui;
};
