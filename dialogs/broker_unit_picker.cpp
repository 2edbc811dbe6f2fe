// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/broker_unit_picker.h"

#include "link/connection_code.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// The node's link to the unit, in the operator's words.
QString link_text(const Announced_unit &unit)
{
    if (!unit.node_online)
        return Broker_unit_picker::tr("node offline");
    if (unit.link == QLatin1String("connected"))
        return Broker_unit_picker::tr("connected");
    if (unit.link == QLatin1String("connecting"))
        return Broker_unit_picker::tr("connecting");
    if (unit.link == QLatin1String("lost"))
        return Broker_unit_picker::tr("lost");
    if (unit.link == QLatin1String("reconnecting"))
        return Broker_unit_picker::tr("reconnecting");
    return Broker_unit_picker::tr("unknown");
}

// A unit is the same entry again when node and topic level are.
bool same_unit(const Announced_unit &a, const Announced_unit &b)
{
    return a.topic_prefix == b.topic_prefix && a.unit_level == b.unit_level;
}
} // namespace

Broker_unit_picker::Broker_unit_picker(
    const Broker_endpoint &endpoint, const QString &password, QWidget *parent)
    : QDialog(parent), endpoint(endpoint)
{
    setObjectName(QStringLiteral("Broker_unit_picker"));
    setWindowTitle(tr("Units at %1").arg(endpoint.text()));
    setWindowModality(Qt::WindowModal);

    state_label = new QLabel(this);
    state_label->setObjectName(QStringLiteral("label_state"));
    state_label->setWordWrap(true);
    // Busy until the broker answers.
    waiting = new QProgressBar(this);
    waiting->setObjectName(QStringLiteral("progressBar_waiting"));
    waiting->setRange(0, 0);
    waiting->setTextVisible(false);

    list = new QTreeWidget(this);
    list->setObjectName(QStringLiteral("treeWidget_units"));
    list->setColumnCount(column_count);
    list->setHeaderLabels(
        {tr("Node"), tr("Unit"), tr("Model / head"), tr("Address"), tr("Link"), tr("Acquiring")});
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    list->setAccessibleName(tr("Units the broker's nodes announce"));

    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setEnabled(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list, &QTreeWidget::itemSelectionChanged, this, &Broker_unit_picker::selection_changed);
    connect(list, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (!list->selectedItems().isEmpty())
            accept();
    });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(state_label);
    layout->addWidget(waiting);
    layout->addWidget(list);
    layout->addWidget(buttons);
    resize(640, 360);

    connect(&directory, &Broker_directory::state_changed, this, &Broker_unit_picker::broker_state);
    connect(&directory, &Broker_directory::units_changed, this, &Broker_unit_picker::refill);
    state_label->setText(tr("Asking the broker at %1 for its units...").arg(endpoint.text()));
    // A broker that refuses the connection, or a host that drops it, says nothing itself.
    answer_wait = new QTimer(this);
    answer_wait->setSingleShot(true);
    connect(answer_wait, &QTimer::timeout, this, &Broker_unit_picker::no_answer);
    answer_wait->start(answer_wait_ms);
    directory.start(endpoint, password);
}

QList<Announced_unit> Broker_unit_picker::picked_units() const
{
    QList<Announced_unit> picked;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->isSelected() && i < listed.size())
            picked.append(listed.at(i));
    }
    return picked;
}

QString Broker_unit_picker::state_text() const
{
    return state_label->text();
}

void Broker_unit_picker::no_answer()
{
    if (!directory.is_up())
        broker_state(false, connection_error_text(Connection_code::broker_unreachable));
}

void Broker_unit_picker::broker_state(bool up, const QString &why)
{
    answer_wait->stop();
    if (!up) {
        // The broker's answer or its silence ends the wait; the directory keeps trying, and a
        // later login clears this.
        waiting->hide();
        state_label->setText(tr("Cannot list the units at %1: %2").arg(endpoint.text(), why));
        return;
    }
    refill();
}

void Broker_unit_picker::refill()
{
    if (!directory.is_up())
        return;
    const QList<Announced_unit> picked
        = list->topLevelItemCount() > 0 ? picked_units() : QList<Announced_unit>();
    listed = directory.units();
    list->clear();
    for (const Announced_unit &unit : listed) {
        auto *item = new QTreeWidgetItem(list);
        item->setText(Column::node, unit.node);
        item->setText(Column::unit, unit.name);
        item->setText(Column::model, unit.head);
        item->setText(Column::address, unit.address);
        item->setText(Column::link, link_text(unit));
        item->setText(Column::acquiring, unit.acquiring ? tr("yes") : tr("no"));
        for (const Announced_unit &was : picked) {
            if (same_unit(was, unit))
                item->setSelected(true);
        }
    }
    waiting->setVisible(listed.isEmpty());
    state_label->setText(listed.isEmpty()
            ? tr("The broker at %1 answers; no node there announces a unit yet.")
                  .arg(endpoint.text())
            : tr("%n unit(s) announced at %1.", nullptr, int(listed.size())).arg(endpoint.text()));
    selection_changed();
}

void Broker_unit_picker::selection_changed()
{
    buttons->button(QDialogButtonBox::Ok)->setEnabled(!list->selectedItems().isEmpty());
}
