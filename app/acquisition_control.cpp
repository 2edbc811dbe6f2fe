#include "acquisition_control.h"

#include "button_face.h"
#include "dcct_thread.h"
#include "device_table.h"
#include "live_plot.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

Acquisition_control::Acquisition_control(Device_table &table, Live_plot &plot, QWidget *window,
    std::function<QMetaObject::Connection(Dcct_thread *)> connect_batches)
    : QObject(window), table(table), plot(plot), window(window),
      connect_batches(std::move(connect_batches))
{ }

void Acquisition_control::acquisition_clicked(int r)
{
    Unit_row &u = table.row(r);
    if (!u.thread->is_connected) {
        QMessageBox::critical(
            window, QStringLiteral("Connection Error"), QStringLiteral("Connect to KORVEX first"));
        return;
    }
    if (u.thread->snapshot().acquiring) {
        // The link publishes the last, shorter buffer when the stop is performed, so the batches
        // keep being drawn until the thread reports the unit stopped (status_arrived).
        u.stop_pending = true;
        u.thread->enqueue_command(3, QStringLiteral("OFF"));
        set_button_face(u.acquisition_button, QStringLiteral("Acquire"), Qt::black);
        u.thread->status_polling = true;
        return;
    }
    u.stop_pending = false;
    u.thread->status_polling = false;
    if (!u.data_connection)
        u.data_connection = connect_batches(u.thread);
    u.thread->enqueue_command(5);
    u.thread->enqueue_command(16, QStringLiteral("ON"));
    u.thread->enqueue_command(3, QStringLiteral("ON"));
}

void Acquisition_control::acquisition_ON_is_OK(int r, const Dcct_data &d)
{
    Unit_row &u = table.row(r);
    if (d.acquiring) {
        set_button_face(u.acquisition_button, QStringLiteral("STOP ACQ"), Qt::blue);
        start_unit_trace(r);
        return;
    }
    u.graphs.time_offset = 0.0;
    u.resume_trace = false;
    u.thread->status_polling = true;
    QMessageBox::critical(window, QStringLiteral("Acquisition Error"),
        QStringLiteral("Check SD-Card if you are saving data on it"));
}

void Acquisition_control::korvex_acquiring(int r, const Dcct_data &d)
{
    start_unit_trace(r);
    Unit_row &u = table.row(r);
    table.show_text_cells(r, d.dcct_des, d.korvex_name);
    if (!u.data_connection)
        u.data_connection = connect_batches(u.thread);
    if (!d.print_on)
        u.thread->enqueue_command(16, QStringLiteral("ON"));
    set_button_face(u.acquisition_button, QStringLiteral("STOP ACQ"), Qt::blue);
}

bool Acquisition_control::others_acquiring(int r) const
{
    for (int j = 0; j < table.row_count(); ++j)
        if (j != r && table.row(j).thread->snapshot().acquiring)
            return true;
    return false;
}

void Acquisition_control::start_unit_trace(int r)
{
    Unit_row &u = table.row(r);
    const Dcct_data record = u.thread->snapshot();
    if (u.resume_trace) {
        // Resumed after a lost link: the trace goes on where it was, on the same time axis.
        u.resume_trace = false;
        u.continue_on_wall_clock = true;
        plot.setup_temperature_graphs(u.graphs, record.korvex_name, record.acq_type);
        u.plotting = true;
        return;
    }
    plot.start_unit_trace(u.graphs, record.korvex_name, record.acq_type, others_acquiring(r));
    u.plotting = true;
}

void Acquisition_control::plot_batch(int r, const Sample_batch &batch)
{
    Unit_row &u = table.row(r);
    if (!u.plotting)
        return; // a batch still queued from an acquisition that is over
    if (u.continue_on_wall_clock && !batch.isEmpty() && !batch.seconds.isEmpty()
        && !batch.time.isEmpty()) {
        // The samples of the resumed acquisition go where the wall clock puts them.
        u.continue_on_wall_clock = false;
        u.graphs.offset_pending = false;
        u.graphs.time_offset = plot.start_time() - (batch.time.first() - batch.seconds.first());
    }
    auto running_key = [this, r]() -> std::optional<double> {
        if (synchronised_start_)
            return std::nullopt;
        std::optional<double> key;
        for (int j = 0; j < table.row_count(); ++j)
            if (j != r && table.row(j).thread->snapshot().acquiring)
                key = Live_plot::newest_key(table.row(j).graphs);
        return key;
    };
    plot.append_batch(u.graphs, batch, running_key);
}

void Acquisition_control::stop_plotting(int r)
{
    Unit_row &u = table.row(r);
    QObject::disconnect(u.data_connection);
    u.data_connection = {};
    u.plotting = false;
    u.stop_pending = false;
    u.continue_on_wall_clock = false;
    u.graphs.time_offset = 0.0;
}

void Acquisition_control::status_arrived(int r, const Dcct_data &d)
{
    // Every batch the thread published before the unit stopped is queued ahead of this copy.
    if (table.row(r).stop_pending && !d.acquiring)
        stop_plotting(r);
    release_group_if_idle();
}

void Acquisition_control::connection_changed(int r, bool is_conn)
{
    if (!is_conn) {
        Unit_row &u = table.row(r);
        if (u.data_connection || u.plotting)
            stop_plotting(r);
    }
    release_group_if_idle();
}

void Acquisition_control::acquisition_all_clicked()
{
    if (all_acquiring_) {
        // A member whose link was lost meanwhile has nothing left to stop.
        auto stop = [this](int r) {
            if (r >= 0 && r < table.row_count() && table.row(r).thread->is_connected)
                table.row(r).acquisition_button->click();
        };
        for (int slave : slave_rows_)
            stop(slave);
        stop(master_row_);
        ++checks_pending;
        QTimer::singleShot(check_delay_ms, this, &Acquisition_control::check_all_are_acquiring);
        return;
    }
    master_row_ = -1;
    slave_rows_.clear();
    QList<Dcct_data> records;
    for (int r = 0; r < table.row_count(); ++r)
        records.append(table.row(r).thread->snapshot());
    auto usable = [&](int r) {
        return table.row(r).thread->is_connected && !records[r].error;
    };
    for (int r = 0; r < table.row_count() && master_row_ < 0; ++r)
        if (usable(r) && records[r].trigger_out)
            master_row_ = r;
    if (master_row_ < 0) {
        QMessageBox::critical(window, QStringLiteral("Critical Error"),
            QStringLiteral("None of KORVEX have Trigger output (i.e. is a Master)"));
        return;
    }
    for (int r = 0; r < table.row_count(); ++r)
        if (r != master_row_ && usable(r))
            slave_rows_.append(r);
    synchronised_start_ = true;
    // Clicking a slave may open a box; the buttons are taken first so that the list stays right.
    QList<QPointer<QPushButton>> slaves;
    for (int slave : slave_rows_)
        slaves.append(table.row(slave).acquisition_button);
    for (const QPointer<QPushButton> &button : slaves)
        if (button)
            button->click();
    QTimer::singleShot(master_delay_ms, this,
        [master = QPointer<QPushButton>(table.row(master_row_).acquisition_button)] {
            if (master)
                master->click();
        });
    ++checks_pending;
    QTimer::singleShot(check_delay_ms, this, &Acquisition_control::check_all_are_acquiring);
}

void Acquisition_control::check_all_are_acquiring()
{
    checks_pending = qMax(0, checks_pending - 1);
    auto acquiring = [this](int r) {
        return r >= 0 && r < table.row_count() && table.row(r).thread->snapshot().acquiring;
    };
    bool all = acquiring(master_row_);
    for (int slave : slave_rows_)
        all = all && acquiring(slave);
    all_acquiring_ = all;
    show_acquisition_all_face();
    release_group_if_idle();
}

void Acquisition_control::show_acquisition_all_face()
{
    // The button goes when rows are removed down to one; a check may still come after.
    if (QPushButton *button = table.acquisition_all_button()) {
        if (all_acquiring_)
            set_button_face(button, QStringLiteral("STOP ALL"), Qt::blue);
        else
            set_button_face(button, QStringLiteral("Acquire All"), Qt::black);
    }
}

void Acquisition_control::release_group_if_idle()
{
    if (!synchronised_start_ || checks_pending > 0)
        return;
    QList<int> group = slave_rows_;
    group.append(master_row_);
    for (int r : group)
        if (r >= 0 && r < table.row_count() && table.row(r).thread->snapshot().acquiring)
            return;
    // None of the group acquires any more: rows may be removed again.
    synchronised_start_ = false;
    all_acquiring_ = false;
    show_acquisition_all_face();
}

void Acquisition_control::row_removed(int r)
{
    if (master_row_ == r)
        master_row_ = -1;
    else if (master_row_ > r)
        --master_row_;
    QList<int> shifted;
    for (int slave : slave_rows_)
        if (slave != r)
            shifted.append(slave > r ? slave - 1 : slave);
    slave_rows_ = shifted;
}

void Acquisition_control::resume_acquisition(int r)
{
    Unit_row &u = table.row(r);
    u.resume_trace = true;
    // A unit that kept acquiring is taken over by korvex_acquiring, whose report follows.
    if (u.thread->snapshot().acquiring)
        return;
    u.stop_pending = false;
    u.thread->status_polling = false;
    if (!u.data_connection)
        u.data_connection = connect_batches(u.thread);
    u.thread->enqueue_command(5);
    u.thread->enqueue_command(16, QStringLiteral("ON"));
    u.thread->enqueue_command(3, QStringLiteral("ON"));
}
