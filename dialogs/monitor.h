// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/batch_sink.h"
#include "link/connection_code.h"
#include "link/dcct_data.h"

#include <QDialog>

#include <memory>

namespace Ui {
class Monitor;
}

// A unit's latest current and temperatures in large print.
class Monitor : public QDialog, public Batch_sink
{
    Q_OBJECT

public:
    explicit Monitor(QWidget *parent = nullptr);
    ~Monitor() override;

public slots:
    void update_data_mon_dialog(const Dcct_data &data);
    // The unit's link came or went: a lost one is said in the title, the last readings stay.
    void link_changed(Connection_code code, bool connected);

    // The fixed width of the window: the form's, or wider when the fonts present need it.
    int fixed_width() const { return monitor_width; }

public:
    // Shows the newest sample of the batch.
    void take_batch(const Sample_batch &batch) override;

private:
    void show_reading(
        const QString &name, quint32 acq_type, double current, double head_temp, double ext_temp);
    int fitting_width();
    void show_title();

    std::unique_ptr<Ui::Monitor> ui;
    int monitor_width = 0;
    QString unit_name;
    bool link_down = false;
};
