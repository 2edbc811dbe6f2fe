// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/new_connection_dialog.h"
#include "ui_new_connection_dialog.h"

#include "dialogs/ipv4_validator.h"

#include <QFileInfo>
#include <QRegularExpressionValidator>
#include <QSerialPortInfo>

namespace {
const QString &not_available()
{
    static const QString text = QObject::tr("N/A");
    return text;
}

QString identifier_text(bool present, quint16 identifier)
{
    return present && identifier != 0 ? QString::number(identifier, 16) : not_available();
}

QString or_not_available(const QString &text)
{
    return text.isEmpty() ? not_available() : text;
}
} // namespace

New_connection_dialog::New_connection_dialog(QWidget *parent)
    : QDialog(parent), ui(new Ui::New_connection_dialog)
{
    ui->setupUi(this);
    // Typed by hand, a port need not be one the system lists.
    ui->serialPortInfoListBox->setEditable(true);
    ui->serialPortInfoListBox->setInsertPolicy(QComboBox::NoInsert);
    ui->lineEdit_IP_address->setValidator(make_ipv4_validator(this));
    ui->lineEdit_IP_address->setText(QStringLiteral("192.168.0.10"));
    // Toggled, not clicked: the keyboard, setChecked and an assistive client's toggle action
    // change a group box without a click, and the choice must stay exclusive all the same.
    connect(ui->groupBox_Ethernet, &QGroupBox::toggled, this,
        &New_connection_dialog::toggle_groupBox_Eth);
    connect(ui->groupBox_Serial, &QGroupBox::toggled, this,
        &New_connection_dialog::toggle_groupBox_Serial);
    connect(ui->serialPortInfoListBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &New_connection_dialog::showPortInfo);
    setWindowTitle(QStringLiteral("IP / COM"));
}

New_connection_dialog::~New_connection_dialog()
{
    delete ui;
}

void New_connection_dialog::setConnection(
    bool isEthernet, const QString &ipAddress, const QString &portName)
{
    ui->groupBox_Ethernet->setChecked(isEthernet);
    ui->groupBox_Serial->setChecked(!isEthernet);
    if (isEthernet) {
        ui->lineEdit_IP_address->setText(ipAddress);
        return;
    }
    refreshPortList();
    const int index = ui->serialPortInfoListBox->findText(portName);
    if (index >= 0) {
        ui->serialPortInfoListBox->setCurrentIndex(index);
    } else if (!portName.isEmpty()) {
        // A port typed by hand, or one that has gone: the row keeps it unless the operator
        // picks another, and a port that is not there says so.
        ui->serialPortInfoListBox->setEditText(portName);
        if (!QFileInfo::exists(portName))
            ui->label_description->setText(tr("Missing"));
    }
}

bool New_connection_dialog::isEthernet() const
{
    return ui->groupBox_Ethernet->isChecked();
}

QString New_connection_dialog::ipAddress() const
{
    return ui->lineEdit_IP_address->text();
}

QString New_connection_dialog::serialPortName() const
{
    return ui->serialPortInfoListBox->currentText().trimmed();
}

void New_connection_dialog::set_address(const Link_address &address)
{
    setConnection(address.is_ethernet(), address.host(), address.serial_port());
}

Link_address New_connection_dialog::address() const
{
    return isEthernet() ? Link_address::ethernet(ipAddress())
                        : Link_address::serial(serialPortName());
}

// Each box sets the other to the opposite state; the other's own toggle then finds nothing
// to change, so the pair settles after one step. The port list is refilled by the serial
// box alone, whenever it becomes checked.
void New_connection_dialog::toggle_groupBox_Eth()
{
    ui->groupBox_Serial->setChecked(!ui->groupBox_Ethernet->isChecked());
}

void New_connection_dialog::toggle_groupBox_Serial()
{
    const bool serial = ui->groupBox_Serial->isChecked();
    ui->groupBox_Ethernet->setChecked(!serial);
    if (serial)
        refreshPortList();
}

void New_connection_dialog::showPortInfo(int index)
{
    if (index < 0)
        return;
    const QStringList info = ui->serialPortInfoListBox->itemData(index).toStringList();
    if (info.size() > 1)
        ui->label_description->setText(info.at(1));
}

void New_connection_dialog::refreshPortList()
{
    ui->serialPortInfoListBox->clear();
    for (const QSerialPortInfo &port : QSerialPortInfo::availablePorts()) {
        const QStringList info {port.portName(), or_not_available(port.description()),
            or_not_available(port.manufacturer()), or_not_available(port.serialNumber()),
            port.systemLocation(),
            identifier_text(port.hasVendorIdentifier(), port.vendorIdentifier()),
            identifier_text(port.hasProductIdentifier(), port.productIdentifier())};
        ui->serialPortInfoListBox->addItem(port.portName(), info);
    }
}
