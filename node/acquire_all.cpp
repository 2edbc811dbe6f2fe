// SPDX-License-Identifier: GPL-3.0-or-later
#include "node/acquire_all.h"

#include <QDateTime>
#include <QPointer>
#include <QStringList>

#include <memory>

namespace {

// What a start or stop over several units has heard so far.
struct Group_answers
{
    Command_reply reply;
    int awaited = 0;
    QStringList refused;
    QStringList failed;

    Command_reply expect(const QString &unit)
    {
        ++awaited;
        return [this, unit](const Command_outcome &outcome) {
            if (outcome.result == Command_outcome::Result::refused)
                refused << unit + QStringLiteral(": ") + outcome.detail;
            else if (outcome.result == Command_outcome::Result::failed)
                failed << unit + QStringLiteral(": ") + outcome.detail;
            --awaited;
        };
    }

    void answer(const QString &done_text)
    {
        if (!failed.isEmpty())
            reply({Command_outcome::Result::failed, (failed + refused).join(QStringLiteral("; "))});
        else if (!refused.isEmpty())
            reply({Command_outcome::Result::refused, refused.join(QStringLiteral("; "))});
        else
            reply({Command_outcome::Result::done, done_text});
    }
};

// A synchronised start under way.
struct Group_start : Group_answers
{
    QPointer<Unit_service> master;
    QList<QPointer<Unit_service>> armed;
    bool master_started = false;
    // Slaves whose start is refused at once answer while the others are still being asked.
    bool asking_slaves = true;
};

void start_master(const std::shared_ptr<Group_start> &group)
{
    Unit_service *master = group->master;
    if (!master || master->acquiring() || master->start_pending()) {
        group->answer(QStringLiteral("every unit acquires"));
        return;
    }
    group->master_started = true;
    const Command_reply counted = group->expect(master->topic_level());
    master->request_start([group, counted](const Command_outcome &outcome) {
        counted(outcome);
        if (outcome.result == Command_outcome::Result::done) {
            // The armed slaves started when the master did: one time base for them all.
            const double base = QDateTime::currentMSecsSinceEpoch() / 1000.0;
            for (const QPointer<Unit_service> &unit : group->armed)
                if (unit)
                    unit->set_time_base(base);
            if (group->master)
                group->master->set_time_base(base);
        }
        group->answer(QStringLiteral("every unit acquires"));
    });
}

} // namespace

void acquire_all(const QList<Unit_service *> &units, const Command_reply &reply)
{
    auto group = std::make_shared<Group_start>();
    group->reply = reply;
    for (Unit_service *unit : units)
        if (!group->master && unit->usable() && unit->is_trigger_master())
            group->master = unit;
    if (!group->master) {
        reply({Command_outcome::Result::refused,
            QStringLiteral("None of KORVEX have Trigger output (i.e. is a Master)")});
        return;
    }
    QList<Unit_service *> slaves;
    for (Unit_service *unit : units)
        if (unit != group->master && unit->usable() && !unit->acquiring() && !unit->start_pending())
            slaves.append(unit);
    for (Unit_service *slave : slaves) {
        if (slave->arms_on_trigger())
            group->armed.append(slave);
        const Command_reply counted = group->expect(slave->topic_level());
        // The master waits for every slave's answer, confirmed or not.
        slave->request_start([group, counted](const Command_outcome &outcome) {
            counted(outcome);
            if (group->awaited == 0 && !group->master_started && !group->asking_slaves)
                start_master(group);
        });
    }
    group->asking_slaves = false;
    if (group->awaited == 0 && !group->master_started)
        start_master(group);
}

void stop_all(const QList<Unit_service *> &units, const Command_reply &reply)
{
    auto group = std::make_shared<Group_answers>();
    group->reply = reply;
    QList<Unit_service *> acquiring;
    for (Unit_service *unit : units)
        if (unit->acquiring() || unit->start_pending())
            acquiring.append(unit);
    if (acquiring.isEmpty()) {
        reply({Command_outcome::Result::done, QStringLiteral("no unit was acquiring")});
        return;
    }
    for (Unit_service *unit : acquiring) {
        const Command_reply counted = group->expect(unit->topic_level());
        unit->request_stop([group, counted](const Command_outcome &outcome) {
            counted(outcome);
            if (group->awaited == 0)
                group->answer(QStringLiteral("every unit stopped"));
        });
    }
}
