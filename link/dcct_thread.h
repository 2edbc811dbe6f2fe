// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/catalogue.h"
#include "link/connection_code.h"
#include "link/dcct_data.h"
#include "link/link_address.h"
#include "link/sample_batch.h"
#include "link/transfer_assembler.h"

#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QString>
#include <QThread>

#include <atomic>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

class Command;
class Link_transport;
struct Sink_backlog;
class QTimer;

// The link to one unit. Its worker thread opens the transport, greets the unit and then, on
// every timer tick, reads the sample stream or performs one queued command. The owner only
// queues, takes snapshots and listens to the signals.
class Dcct_thread : public QThread
{
    Q_OBJECT

public:
    Dcct_thread(const Link_address &address, int period, QObject *parent = nullptr);
    ~Dcct_thread() override;

    void enqueue_command(Command_id id);
    void enqueue_command(Command_id id, QString argument);
    Dcct_data snapshot() const;
    int queue_length() const;
    // Owes a status_updated at the next idle tick, as a plain enqueue_command does.
    void owe_status_report();
    // Nothing queued, nothing being performed and no status report owed: everything asked for
    // has been done and reported. One state, observed in one locked step.
    bool all_performed() const;
    // Nothing queued and nothing being performed (a status report may still be owed).
    bool queue_worked_off() const;
    // The wall-clock time (seconds since the epoch) of counter 0 for the acquisition that runs
    // or, when none runs, the next one: units started together share one base. Without it the
    // base is the moment the unit acknowledged the start, or, for a unit found acquiring, the
    // arrival of its first sample less its counter's time. Cleared when the acquisition ends.
    void set_time_base(double epoch_seconds);
    // Samples filed and not yet published.
    int unpublished_samples() const;

    // Written by the owner only while the worker thread is not running.
    Link_address address;
    int reply_timeout = 3000;
    // Bounds of SD listings and file reads (the number of names kept, their whole time).
    Transfer_limits transfer_limits;

    // Samples filed but not yet published, beyond which the stream is no longer read while the
    // pacing receiver has not taken the last batch: TCP then holds the unit back.
    std::atomic<int> unpublished_limit {512 * 1024};

    // The receiver whose thread paces publication while no lossless sink is connected: while
    // its thread has not had the last batch, the next one waits in the link. By default the
    // owner's thread (the thread object itself); nullptr: nothing waits, every tick publishes.
    // Receivers on other threads are never waited for, so they must bound what they keep
    // themselves. Callable from any thread; once it returns, nothing more is posted to the
    // receiver given before.
    void pace_by(QObject *receiver);
    // A lossless sink's backlog (connect_sink makes and hands it): while it is full the stream
    // is left unread. Every lossless sink holds the link back on its own, and while any is
    // connected they, not the pacing receiver, hold it back. An expired backlog (its sink
    // went) holds nothing back. Callable from any thread.
    void hold_for(std::weak_ptr<const Sink_backlog> backlog);

    const int period;
    std::atomic<bool> is_connected {false};
    // The unit answered the greeting of the current run.
    std::atomic<bool> greeted {false};
    std::atomic<bool> status_polling {false};
    std::atomic<bool> pending_status {false};
    // Exchanges of queued commands that got no complete reply, since the thread started.
    std::atomic<int> unanswered_exchanges {0};

signals:
    // The samples filed since the last batch, followed by a status report of the record.
    void samples_published(Sample_batch batch);
    void file_read(Dcct_data data);
    // A file read under way: bytes received so far against the size the unit reported (-1 when
    // it reported none). Emitted now and then, not per chunk; file_read tells the end.
    void sd_read_progress(qint64 received, qint64 expected);
    void status_updated(Dcct_data data);
    void korvex_is_acquiring(Dcct_data data);
    void korvex_start_acquire(Dcct_data data);
    // An acquisition stop was performed; the copy's acquiring flag says whether the unit
    // confirmed it.
    void korvex_stop_acquire(Dcct_data data);
    void connection_changed(Connection_code connection_error, bool is_connected);

public slots:
    // Ends the worker's event loop, and any long exchange within one reply time-out. Hides
    // QThread::quit, which a blocked exchange would not notice.
    void quit();
    void process();
    void acquire_current();
    void onFinished();

protected:
    void run() override;

    // For a link that reaches its unit another way and so runs a run() of its own
    // (remote/remote_unit_link.h): the queue, the record, the connection state and the batches
    // as this class keeps them, so the owner and the sinks cannot tell the two apart.

    // Takes the next queued command (with its argument when its row takes one); the queue then
    // counts as being worked off until command_done().
    bool take_next_command(Command_id &id, QString &argument);
    void command_done();
    // When nothing is queued and a status report is owed, emits it, as an idle tick does.
    void report_owed_status();
    Dcct_data copy_of_data() const;
    // Changes the record in one locked step.
    template<typename Change>
    void change_data(Change &&change)
    {
        QMutexLocker lock(&data_mutex);
        change(data);
    }
    // Sets the state connection_changed told last (and is_connected), and tells it.
    void tell_connection(Connection_code code, bool connected);
    // A new acquisition whose counter 0 was at time_base (seconds since the epoch); the one
    // before, if any, ends first.
    void begin_acquisition(double time_base);
    bool in_acquisition() const;
    // Files samples of the current acquisition after those already filed; they go out with
    // the next publication.
    void file_samples(const Sample_batch &samples);
    // Publishes what is filed, unless the pacing receiver has not taken the last batch yet and
    // less than unpublished_limit waits (or even then, when forced).
    void publish_filed(bool even_if_unconsumed = false);
    // Publishes what is filed and tells the sinks the acquisition ended; by_loss: because the
    // link went, while the unit may go on with it.
    void end_acquisition(bool by_loss = false);

private:
    bool open_transport();
    bool greet();
    void release_transport();
    bool streaming() const { return data.acquiring && data.print_on; }
    void perform_next();
    void perform(const Catalogue_row &row, const QString &argument);
    int exchange(const Catalogue_row &row, const QString &request);
    int exchange_once(const Catalogue_row &row, const QString &request);
    void perform_acquisition(const QString &request, int reply_class);
    void perform_sd_listing();
    void perform_sd_read(const QString &name);
    // Dates the pending batch's lines [first, end), in which the counter never goes back.
    void date_stream_lines(int first, int end, double frequency);
    // Brings the channel columns of the last lines filed to those the record carries.
    void keep_channels_of_record(int lines);
    // Takes the last lines off the pending batch, before they are dated.
    Sample_batch cut_off_lines(int lines);
    // Reads and files what the unit streamed as it arrives, a bounded part per turn of the
    // event loop, so the thread neither waits for its tick nor starves its other work.
    void stream_arrived();
    void read_arrived_stream();
    void post_stream_read();
    bool stream_read_posted = false;
    // The worker greets the unit or performs its commands: a readyRead then may come from
    // inside an exchange's wait.
    bool performing = false;
    double time_base_for(double counter, double frequency);
    // A fresh batch takes the unit's names and channel set.
    void start_pending_batch(double rate, bool fresh);
    void forget_time_base();
    // Tells the batch receivers that the acquisition whose samples they had is over; by_loss:
    // because the link went, while the unit may go on with it.
    void announce_acquisition_end(bool by_loss = false);
    // Publishes every sample filed since the last batch, unless the pacing receiver has not
    // taken that one yet (or even then, when forced).
    void publish_batch(bool even_if_unconsumed = false);
    void clear_queues();
    // What the transport tells of the wire, as connection codes to the owner.
    void link_up();
    void link_unchanged();
    void link_timed_out();
    void link_gone(Connection_code code);
    void open_failed(Connection_code code);
    // Over TCP each change of the wire is followed by a status report.
    void report_status_after_change();

    mutable QMutex queue_mutex;
    mutable QMutex data_mutex;
    Dcct_data data;
    QList<Command_id> command_queue;
    QList<QString> argument_queue;
    std::atomic<Connection_code> connection_state {Connection_code::connected};
    // Made, used and taken down in the worker thread.
    std::unique_ptr<Link_transport> transport;
    Command *command = nullptr;
    QTimer *timer = nullptr;
    // The link went away: the record was reset and the loss reported. Nothing performed or
    // read afterwards may write into the record or emit anything more.
    bool link_lost = false;
    void lose_link();
    // Files and publishes, unpaced, the samples that had arrived when the link went away.
    void publish_what_arrived();
    // The unit acknowledged a stop and may still stream for a moment: what comes until the
    // next request goes (or one reply time-out has passed) is the stopped acquisition's; then
    // it ends.
    bool trailing_samples = false;
    QElapsedTimer trailing_since;
    void take_trailing_samples();
    void end_stopped_acquisition();
    // A command taken off the queue and not yet performed to its end, or a status report owed
    // and not yet emitted; guarded by queue_mutex.
    bool in_flight = false;
    // The samples filed since the last publication, as the next batch.
    Sample_batch pending_batch;
    // Set by the owner (NaN when not), and the thread's own (NaN until the start or the first
    // sample gives it).
    std::atomic<double> owner_time_base;
    double own_time_base;
    quint64 acquisition_number = 0;
    // The counter of the sample filed last in this acquisition (NaN before its first).
    double last_counter = std::numeric_limits<double>::quiet_NaN();
    // The pacing receiver and the batches published whose receipt has not come back from its
    // thread. A new receiver gets a new count: a receipt that never comes (its receiver went)
    // holds nothing back.
    std::mutex pace_mutex;
    QObject *pacer = this;
    std::shared_ptr<std::atomic<int>> unreceived = std::make_shared<std::atomic<int>>(0);
    // The lossless sinks' backlogs, guarded by pace_mutex; expired ones are dropped as found.
    std::vector<std::weak_ptr<const Sink_backlog>> holds;
    struct Lossless_sinks
    {
        bool connected = false;
        bool any_full = false;
    };
    Lossless_sinks lossless_sinks();
    // Whether the stream may be read now: room in the pending batch and in every lossless sink.
    bool room_for_stream();
};
