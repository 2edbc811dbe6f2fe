// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "remote/broker_directory.h"

#include <QDialog>
#include <QList>

class QDialogButtonBox;
class QLabel;
class QProgressBar;
class QTimer;
class QTreeWidget;

// Lists the units the nodes at one broker announce, as they come in, and lets the operator
// pick one or several. The broker is asked by a directory of the dialog's own, which never
// waits on the GUI thread; while it has not answered the dialog says that it waits, and when
// it cannot be reached or refuses the login, that.
class Broker_unit_picker : public QDialog
{
    Q_OBJECT

public:
    // A broker that has not let the directory in by then is told as unreachable; the directory
    // goes on trying, and the list fills once it answers.
    static constexpr int answer_wait_ms = 5000;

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
    void no_answer();

    Broker_endpoint endpoint;
    Broker_directory directory;
    QList<Announced_unit> listed;
    QLabel *state_label = nullptr;
    QProgressBar *waiting = nullptr;
    QTreeWidget *list = nullptr;
    QDialogButtonBox *buttons = nullptr;
    QTimer *answer_wait = nullptr;
};
