// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/new_connection_dialog.h"
#include "ui_new_connection_dialog.h"

#include "dialogs/broker_unit_picker.h"
#include "dialogs/ipv4_validator.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHostAddress>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSerialPortInfo>

#include <array>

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

// A DNS name (letters, digits and hyphens in dot-separated labels) or an IPv4 or IPv6 address.
bool is_host(const QString &host)
{
    if (QHostAddress(host).protocol() != QAbstractSocket::UnknownNetworkLayerProtocol)
        return true;
    static const QRegularExpression name(
        QStringLiteral("^(?=.{1,253}$)[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?"
                       "(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*$"));
    // All digits and dots is a mistyped IP address, never a name (no top-level domain is a
    // number).
    static const QRegularExpression number_like(QStringLiteral("^[0-9.]+$"));
    return name.match(host).hasMatch() && !number_like.match(host).hasMatch();
}

// The port as typed: 1 to 65535, else 0.
int port_of(const QString &text)
{
    bool ok = false;
    const int port = text.toInt(&ok);
    return ok && port > 0 && port <= 65535 ? port : 0;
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
    connect(ui->groupBox_Broker, &QGroupBox::toggled, this,
        &New_connection_dialog::toggle_groupBox_Broker);
    connect(ui->serialPortInfoListBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &New_connection_dialog::showPortInfo);

    ui->lineEdit_broker_port->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,5}")), ui->lineEdit_broker_port));
    ui->lineEdit_broker_port->setText(QString::number(Broker_endpoint::default_port));
    ui->toolButton_broker_ca_file->setToolTip(tr("Choose the CA file"));
    ui->toolButton_broker_ca_file->setAccessibleName(tr("Choose the CA file"));
    const auto follow_tls = [this](bool tls) {
        ui->lineEdit_broker_ca_file->setEnabled(tls);
        ui->toolButton_broker_ca_file->setEnabled(tls);
    };
    connect(ui->checkBox_broker_tls, &QCheckBox::toggled, this, follow_tls);
    follow_tls(false);
    connect(ui->toolButton_broker_ca_file, &QToolButton::clicked, this,
        &New_connection_dialog::choose_ca_file);
    setWindowTitle(QStringLiteral("IP / COM"));
}

New_connection_dialog::~New_connection_dialog()
{
    delete ui;
}

void New_connection_dialog::setConnection(
    bool isEthernet, const QString &ipAddress, const QString &portName)
{
    // The units picked for the row before are not this row's.
    picked.clear();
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
    if (!address.is_broker()) {
        setConnection(address.is_ethernet(), address.host(), address.serial_port());
        return;
    }
    const Broker_endpoint endpoint = address.broker_endpoint();
    picked.clear();
    ui->groupBox_Broker->setChecked(true);
    ui->lineEdit_broker_host->setText(endpoint.host);
    ui->lineEdit_broker_port->setText(QString::number(endpoint.port));
    ui->checkBox_broker_tls->setChecked(!endpoint.ca_file.isEmpty());
    ui->lineEdit_broker_ca_file->setText(endpoint.ca_file);
    ui->lineEdit_broker_username->setText(endpoint.username);
    // Another broker's password never carries over.
    ui->lineEdit_broker_password->clear();
    ui->label_broker_problem->clear();
}

Link_address New_connection_dialog::address() const
{
    if (is_broker()) {
        return picked.isEmpty() ? Link_address::broker(broker_endpoint(), {}, {})
                                : picked.first().link_address(broker_endpoint());
    }
    return isEthernet() ? Link_address::ethernet(ipAddress())
                        : Link_address::serial(serialPortName());
}

bool New_connection_dialog::is_broker() const
{
    return ui->groupBox_Broker->isChecked();
}

QList<Link_address> New_connection_dialog::addresses() const
{
    if (!is_broker())
        return {address()};
    QList<Link_address> all;
    for (const Announced_unit &unit : picked)
        all.append(unit.link_address(broker_endpoint()));
    return all;
}

Broker_endpoint New_connection_dialog::broker_endpoint() const
{
    Broker_endpoint endpoint;
    endpoint.host = ui->lineEdit_broker_host->text().trimmed();
    endpoint.port = port_of(ui->lineEdit_broker_port->text());
    if (ui->checkBox_broker_tls->isChecked())
        endpoint.ca_file = ui->lineEdit_broker_ca_file->text().trimmed();
    endpoint.username = ui->lineEdit_broker_username->text();
    return endpoint;
}

QString New_connection_dialog::broker_password() const
{
    return ui->lineEdit_broker_password->text();
}

void New_connection_dialog::set_broker_password(const QString &password)
{
    ui->lineEdit_broker_password->setText(password);
}

QString New_connection_dialog::broker_refusal() const
{
    const QString host = ui->lineEdit_broker_host->text().trimmed();
    if (host.isEmpty())
        return tr("Give the broker's address.");
    if (!is_host(host))
        return tr("\"%1\" is not a host name or an IP address.").arg(host);
    if (port_of(ui->lineEdit_broker_port->text()) == 0)
        return tr("The port is a whole number from 1 to 65535.");
    if (ui->checkBox_broker_tls->isChecked()) {
        const QString ca_file = ui->lineEdit_broker_ca_file->text().trimmed();
        if (ca_file.isEmpty())
            return tr("Choose the CA file for TLS.");
        // Looked at, not opened: a FIFO or device in its place would hold the dialog up.
        const QFileInfo info(ca_file);
        if (!info.isFile() || !info.isReadable())
            return tr("The CA file %1 is not a file this program can read.").arg(ca_file);
    }
    return {};
}

void New_connection_dialog::accept()
{
    if (!is_broker()) {
        picked.clear();
        QDialog::accept();
        return;
    }
    if (picker)
        return;
    const QString refusal = broker_refusal();
    ui->label_broker_problem->setText(refusal);
    if (!refusal.isEmpty())
        return;
    picker = new Broker_unit_picker(broker_endpoint(), broker_password(), this);
    connect(picker, &QDialog::finished, this, &New_connection_dialog::units_picked);
    picker->open();
}

void New_connection_dialog::units_picked(int result)
{
    const QList<Announced_unit> units = picker->picked_units();
    picker->deleteLater();
    picker = nullptr;
    // Cancelled, the dialog stays, so that another broker or login can be tried.
    if (result != QDialog::Accepted || units.isEmpty())
        return;
    picked = units;
    QDialog::accept();
}

void New_connection_dialog::choose_ca_file()
{
    const QString current = ui->lineEdit_broker_ca_file->text().trimmed();
    const QString start = current.isEmpty() ? QDir::homePath() : QFileInfo(current).absolutePath();
    const QString chosen = QFileDialog::getOpenFileName(
        this, tr("CA file"), start, tr("Certificates (*.pem *.crt);;All files (*)"));
    if (!chosen.isEmpty())
        ui->lineEdit_broker_ca_file->setText(chosen);
}

// Checking one box unchecks the others, whose own toggles then find nothing to change;
// unchecking the checked one checks its fallback, so exactly one stays checked. The port list
// is refilled by the serial box alone, whenever it becomes checked.
void New_connection_dialog::keep_one_checked(const QGroupBox *changed, QGroupBox *fallback)
{
    const std::array<QGroupBox *, 3> boxes {
        ui->groupBox_Ethernet, ui->groupBox_Serial, ui->groupBox_Broker};
    if (changed->isChecked()) {
        for (QGroupBox *box : boxes) {
            if (box != changed)
                box->setChecked(false);
        }
        return;
    }
    for (const QGroupBox *box : boxes) {
        if (box->isChecked())
            return;
    }
    fallback->setChecked(true);
}

void New_connection_dialog::toggle_groupBox_Eth()
{
    keep_one_checked(ui->groupBox_Ethernet, ui->groupBox_Serial);
}

void New_connection_dialog::toggle_groupBox_Serial()
{
    keep_one_checked(ui->groupBox_Serial, ui->groupBox_Ethernet);
    if (ui->groupBox_Serial->isChecked())
        refreshPortList();
}

void New_connection_dialog::toggle_groupBox_Broker()
{
    keep_one_checked(ui->groupBox_Broker, ui->groupBox_Ethernet);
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
