#pragma once

#include "dcct_data.h"

#include <QDialog>

#include <memory>

namespace Ui {
class Monitor;
}

// A unit's latest current and temperatures in large print.
class Monitor : public QDialog
{
    Q_OBJECT

public:
    explicit Monitor(QWidget *parent = nullptr);
    ~Monitor() override;

public slots:
    void update_data_mon_dialog(Dcct_data data);
    // The unit's link came or went: a lost one is said in the title, the last readings stay.
    void link_changed(int code, bool connected);

    // The fixed width of the window: the form's, or wider when the fonts present need it.
    int fixed_width() const { return monitor_width; }

private:
    int fitting_width();
    void show_title();

    std::unique_ptr<Ui::Monitor> ui;
    int monitor_width = 0;
    QString unit_name;
    bool link_down = false;
};
