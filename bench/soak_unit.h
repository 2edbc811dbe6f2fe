// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/connection_code.h"
#include "link/dcct_data.h"
#include "link/sample_batch.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>

class Dcct_thread;

// One unit of the soak: its link, kept streaming and reconnected after every
// hang-up, and the bookkeeping of the sample counters it files. A gap in the
// counters is excused only by an outage declared before it: a hang-up (until
// the first sample of the next connection) or an overlong line (the one sample
// glued to its end). A counter that starts again at 1 is excused by a declared
// restart.
class Soak_unit : public QObject
{
    Q_OBJECT

public:
    struct Figures
    {
        qint64 filed = 0;
        qint64 missing_in_outages = 0;
        qint64 missing_outside = 0;
        qint64 repeated = 0; // filed twice or out of order
        qint64 last_filed = 0;
        int reconnections = 0;
        int greeting_failures = 0;
    };

    Soak_unit(int index, bool tcp, QString address, QString port, QString link, int rate_hz,
        QObject *parent = nullptr);
    ~Soak_unit() override;

    void start();
    // Streaming, with no outage open: a fault may be ordered now.
    bool ready_for_fault() const;
    void declare_hang_up();
    void declare_restart() { ++restarts_declared; }
    void declare_overlong() { ++overlongs_declared; }
    // Stops the acquisition; true once the unit acknowledged.
    bool stop_acquisition(int timeout_ms);

    const Figures &figures() const { return counts; }
    QStringList anomalies; // what could not be excused, as it happened

private:
    void open_link();
    void discard_link();
    void on_connection(Connection_code code, bool connected);
    void on_status(const Dcct_data &d);
    void on_found_acquiring(const Dcct_data &d);
    void on_started(const Dcct_data &d);
    void on_data(const Sample_batch &batch);
    void file_counter(qint64 counter);

    int index;
    bool tcp;
    QString address;
    QString port;
    QString link;
    int rate_hz;
    Dcct_thread *thread = nullptr;
    bool configured = false; // the first acquisition was started
    bool streaming = false;
    bool outage_declared = false;
    bool first_of_connection = true;
    int restarts_declared = 0;
    int overlongs_declared = 0;
    qint64 expected_next = 1;
    Figures counts;
};
