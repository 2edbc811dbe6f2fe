// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/broker_actions.h"

#include "cli/acquisition_output.h"

#include "korvex_version.h"

#include "cli/link_session.h"
#include "cli/record_json.h"
#include "cli/sample_writer.h"
#include "cli/stop_signals.h"
#include "cli/terminal_text.h"
#include "cli/unit_finder.h"
#include "cli/unit_watch.h"
#include "link/batch_sink.h"
#include "link/dcct_thread.h"
#include "link/sample_batch.h"
#include "record/recorder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <memory>

namespace {

// How long the node's statuses may take to come once the broker is asked for them.
constexpr int find_unit_ms = 10000;

int say(int status, const QString &message)
{
    QTextStream(stderr) << "korvex-cli: " << escaped_for_terminal(message) << '\n';
    return status;
}

int action_watch(const Cli_options &options)
{
    QTextStream out(stdout);
    Stop_signals stop;
    Unit_watch watch(options, out);
    int status = Exit_status::ok;
    QString why;
    QObject::connect(&stop, &Stop_signals::stop_asked, &watch, [] { QCoreApplication::exit(0); });
    QObject::connect(&watch, &Unit_watch::ended, &watch, [&](int exit_status, const QString &text) {
        status = exit_status;
        why = text;
        QCoreApplication::exit(exit_status);
    });
    if (!watch.start(why))
        return say(Exit_status::connection_failed, why);
    QCoreApplication::exec();
    watch.stop();
    if (status != Exit_status::ok)
        return say(status, why);
    return Exit_status::ok;
}

void print_record(const Link_session &session)
{
    QFile out;
    if (out.open(stdout, QIODevice::WriteOnly))
        out.write(json_for_terminal(record_to_json(session.record())));
}

// What the node refused of the commands: each reason, then the status.
int refused(const Link_session &session)
{
    for (const QString &detail : session.refused())
        say(Exit_status::command_refused, QStringLiteral("the node refused: ") + detail);
    return Exit_status::command_refused;
}

int action_run(Link_session &session, const Cli_options &options)
{
    const Link_session::Outcome outcome = session.perform(options.commands);
    // A refusal is told before its command counts as done: let it arrive.
    QCoreApplication::sendPostedEvents();
    if (outcome == Link_session::Outcome::link_failed)
        return say(Exit_status::connection_failed, "connection failed: " + session.failure());
    if (outcome != Link_session::Outcome::done)
        return say(Exit_status::unit_not_answering, "the node did not answer in time");
    print_record(session);
    return session.refused().isEmpty() ? Exit_status::ok : refused(session);
}

// Every batch the broker delivers, written to a tab-separated file when there is one, and the
// samples the link says never came (batches the node could not publish).
class Remote_feed : public Batch_sink
{
public:
    explicit Remote_feed(QIODevice *out) : out(out) { }

    void take_batch(const Sample_batch &batch) override
    {
        if (out && !writer) {
            writer = std::make_unique<Sample_writer>(out, batch.acq_type);
            write_failed = !writer->write_header();
        }
        if (writer)
            writer->take_batch(batch);
        samples += batch.size();
        if (batch.acquisition_ended)
            ended = true;
    }
    void batches_dropped(const Dcct_thread *, const QString &, qint64 dropped) override
    {
        told_samples += dropped;
    }

    qint64 missing() const { return told_samples; }
    bool failed() const { return write_failed || (writer && writer->failed()); }

    QIODevice *out;
    std::unique_ptr<Sample_writer> writer;
    bool write_failed = false;
    qint64 told_samples = 0;
    qint64 samples = 0;
    bool ended = false;
};

int action_acquire(Link_session &session, const Cli_options &options)
{
    Dcct_thread *thread = session.thread();
    Acquisition_output output;
    if (!output.open(
            options.out, thread, &session, [](const QString &text) { say(Exit_status::ok, text); }))
        return say(Exit_status::output_failed, "cannot write " + options.out);
    const bool hdf5 = output.is_hdf5();
    QFile &out = output.text;
    std::unique_ptr<Recorder> &recorder = output.recorder;
    // Lossless: what the broker delivered is all written, and a drop is never this side's.
    Remote_feed feed(hdf5 ? nullptr : &out);
    QObject feed_context;
    connect_sink(thread, &feed_context, &feed, default_sink_bound_samples, Sink_delivery::lossless);

    bool start_reported = false;
    Dcct_data start_record;
    QObject::connect(
        thread, &Dcct_thread::korvex_start_acquire, &session,
        [&](const Dcct_data &d) {
            start_reported = true;
            start_record = d;
        },
        Qt::QueuedConnection);
    const qint64 command_bound = session.command_bound_ms(Command_id::set_acquisition)
        + session.command_bound_ms(Link_session::plain_command);
    thread->enqueue_command(Command_id::set_acquisition, QStringLiteral("ON"));
    if (!session.wait_until(
            [&] { return start_reported || !session.refused().isEmpty(); }, command_bound)) {
        if (thread->is_connected)
            return say(
                Exit_status::unit_not_answering, "the node did not confirm the start in time");
        return say(Exit_status::connection_failed, "connection failed: " + session.failure());
    }
    if (!session.refused().isEmpty() || !start_record.acquiring) {
        refused(session);
        return say(Exit_status::start_refused, "the acquisition did not start");
    }

    // SIGINT and SIGTERM end the acquisition early, as a shorter --seconds would have.
    Stop_signals stop_signals;
    bool interrupted = false;
    QObject::connect(
        &stop_signals, &Stop_signals::stop_asked, &session, [&] { interrupted = true; });
    QElapsedTimer running;
    running.start();
    const qint64 duration_ms = qint64(options.seconds * 1000.0);
    const bool kept_up = session.wait_until(
        [&] { return interrupted || running.elapsed() >= duration_ms; }, duration_ms + 1000);
    if (interrupted)
        say(Exit_status::ok,
            QStringLiteral("stopped after %1 s, as asked").arg(running.elapsed() / 1000.0));
    bool ended = false;
    if (kept_up) {
        thread->enqueue_command(Command_id::set_acquisition, QStringLiteral("OFF"));
        // The end comes with the last batch: every sample of the acquisition is in by then.
        ended = session.wait_until([&] { return feed.ended; }, command_bound);
    }
    QCoreApplication::sendPostedEvents();
    Recorder::Summary recorded;
    if (recorder) {
        recorded = recorder->finish(thread);
        QCoreApplication::sendPostedEvents();
    } else {
        out.flush();
    }
    say(Exit_status::ok, QStringLiteral("%1 samples").arg(feed.samples));
    if (!kept_up)
        return say(Exit_status::connection_failed, "connection failed: " + session.failure());
    if (recorder ? recorded.failed || recorded.path.isEmpty() : feed.failed())
        return say(Exit_status::output_failed, "the samples were not all written");
    if (feed.missing() > 0)
        return say(Exit_status::samples_missing,
            QStringLiteral("%1 samples did not come through the broker: the recording has gaps "
                           "(the node's own recording has them)")
                .arg(feed.missing()));
    if (!ended) {
        if (thread->snapshot().acquiring || !session.refused().isEmpty()) {
            refused(session);
            return say(Exit_status::unit_streaming,
                "the node did not confirm the stop: the unit may still be acquiring");
        }
        return say(Exit_status::samples_missing,
            "the end of the acquisition did not come: its last samples may be missing");
    }
    return Exit_status::ok;
}

int through_session(const Cli_options &options)
{
    const Found_unit unit = find_unit(options, find_unit_ms);
    if (!unit.found)
        return say(Exit_status::connection_failed, unit.why);
    Cli_options reaching = options;
    reaching.address = Link_address::broker(
        broker_endpoint_of(options), options.broker.topic_prefix, unit.level);
    Link_session session(reaching);
    if (!session.open())
        return say(Exit_status::connection_failed, "connection failed: " + session.failure());
    switch (options.action) {
    case Cli_options::Action::info:
        print_record(session);
        return Exit_status::ok;
    case Cli_options::Action::run:
        return action_run(session, options);
    case Cli_options::Action::acquire:
        return action_acquire(session, options);
    default:
        break;
    }
    return Exit_status::usage;
}

} // namespace

int run_through_broker(const Cli_options &options)
{
    if (options.action == Cli_options::Action::watch)
        return action_watch(options);
    return through_session(options);
}
