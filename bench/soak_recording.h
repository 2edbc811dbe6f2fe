// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bench/soak_unit.h"

#include <QString>
#include <QStringList>
#include <QVector>

// What the recording files of one unit hold, checked against the counters the
// unit sent: each gap is lost inside an outage as far as the link's own
// bookkeeping excused it, lost outside otherwise; a counter at or below one
// already recorded (and not the start of a declared counter restart) is a
// duplicate. The samples sent after the last one recorded are lost outside.
struct Recorded_figures
{
    qint64 recorded = 0;
    qint64 lost_in_outages = 0;
    qint64 lost_outside = 0;
    qint64 duplicates = 0;
    int files = 0;
    int unreadable_files = 0;
    QStringList problems; // files that could not be read, and the first few losses
};

// paths in the order the recorder opened them; last_sent: the counter of the
// unit's last sample line.
Recorded_figures check_recordings(const QStringList &paths,
    const QVector<Soak_unit::Excused_gap> &excused, int countings, qint64 last_sent);
