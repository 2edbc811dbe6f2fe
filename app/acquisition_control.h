#pragma once

#include "dcct_data.h"
#include "sample_batch.h"

#include <QList>
#include <QMetaObject>
#include <QObject>

#include <functional>

class Device_table;
class Dcct_thread;
class Live_plot;
class QWidget;

// Starts and stops the acquisition of one row or of every row together (slaves first, the
// trigger master 90 ms later), takes over an acquisition found at connection, and hands the
// batches of acquiring rows to the plot.
class Acquisition_control : public QObject
{
    Q_OBJECT

public:
    // connect_batches connects a thread's samples_published to the window's update_data, queued.
    Acquisition_control(Device_table &table, Live_plot &plot, QWidget *window,
        std::function<QMetaObject::Connection(Dcct_thread *)> connect_batches);

    void acquisition_clicked(int r);
    void acquisition_ON_is_OK(int r, const Dcct_data &d);
    void korvex_acquiring(int r, const Dcct_data &d);
    void acquisition_all_clicked();
    void check_all_are_acquiring();
    void plot_batch(int r, const Sample_batch &batch);
    void status_arrived(int r, const Dcct_data &d);
    void connection_changed(int r, bool is_conn);
    void row_removed(int r);
    // The row reaches its unit again after a link lost while the unit acquired: the acquisition
    // is started again (a unit that kept acquiring is taken over instead) and its trace goes on.
    void resume_acquisition(int r);

    bool synchronised_start() const { return synchronised_start_; }
    int master_row() const { return master_row_; }
    QList<int> slave_rows() const { return slave_rows_; }
    bool all_acquiring() const { return all_acquiring_; }

    static constexpr int master_delay_ms = 90;
    static constexpr int check_delay_ms = 1000;

private:
    void start_unit_trace(int r);
    void stop_plotting(int r);
    bool others_acquiring(int r) const;
    void release_group_if_idle();
    void show_acquisition_all_face();

    Device_table &table;
    Live_plot &plot;
    QWidget *window;
    std::function<QMetaObject::Connection(Dcct_thread *)> connect_batches;

    bool synchronised_start_ = false;
    int master_row_ = -1;
    QList<int> slave_rows_;
    bool all_acquiring_ = false;
    // Checks arranged by Acquire All presses that have not run yet.
    int checks_pending = 0;
};
