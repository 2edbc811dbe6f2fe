// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "remote/broker_directory.h"

#include <QDialog>
#include <QList>

class QDialogButtonBox;
class QLabel;
class QProgressBar;
class QTreeWidget;

// Lists the units the nodes at one broker announce, as they come in, and lets the operator
// pick one or several. The broker is asked by a directory of the dialog's own, which never
// waits on the GUI thread; while it has not answered the dialog says that it waits, and when
// it cannot be reached or refuses the login, that.
class Broker_unit_picker : public QDialog
{
    Q_OBJECT

public:
    // The columns of the list.
    enum Column { node, unit, model, address, link, acquiring, column_count };

    Broker_unit_picker(
        const Broker_endpoint &endpoint, const QString &password, QWidget *parent = nullptr);

    // The units picked, in list order; valid once accepted.
    QList<Announced_unit> picked_units() const;

    // Shown above the list: waiting, the broker's refusal, how many units.
    QString state_text() const;

private:
    void broker_state(bool up, const QString &why);
    void refill();
    void selection_changed();

    Broker_endpoint endpoint;
    Broker_directory directory;
    QList<Announced_unit> listed;
    QLabel *state_label = nullptr;
    QProgressBar *waiting = nullptr;
    QTreeWidget *list = nullptr;
    QDialogButtonBox *buttons = nullptr;
};
