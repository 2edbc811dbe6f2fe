// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_actions.h"

#include "cli/acquisition_output.h"

#include "korvex_version.h"

#include "cli/link_session.h"
#include "cli/record_json.h"
#include "cli/sample_writer.h"
#include "cli/terminal_text.h"
#include "link/batch_sink.h"
#include "link/dcct_thread.h"
#include "record/recorder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

#include <cmath>
#include <cstdio>

namespace {

QTextStream &error_out()
{
    static QTextStream err(stderr);
    return err;
}

// Returns the status it was given, so that a caller can report and return in one statement. Plain
// notices pass Exit_status::ok and drop the result. Messages go to stderr, which keeps them out of
// JSON or samples written to stdout.
int say(int status, const QString &message)
{
    error_out() << "korvex-cli: " << message << '\n';
    error_out().flush();
    return status;
}

int connection_failed(const Link_session &session)
{
    return say(Exit_status::connection_failed, "connection failed: " + session.failure());
}

int unit_streaming()
{
    return say(Exit_status::unit_streaming,
        "the unit is acquiring and keeps streaming (it refused PRINT:OFF); only acq: and "
        "print: (commands 3 and 16) are carried out while it does");
}

// What a perform that did not end as done exits with.
int failed_outcome(const Link_session &session, Link_session::Outcome outcome)
{
    // There is no default case, so a compiler can warn when an outcome is added and not handled
    // here.
    switch (outcome) {
    case Link_session::Outcome::link_failed:
        return connection_failed(session);
    case Link_session::Outcome::unit_streaming:
        return unit_streaming();
    case Link_session::Outcome::too_slow:
        return say(Exit_status::unit_not_answering, "the unit did not finish in time");
    case Link_session::Outcome::done:
        break;
    }
    return Exit_status::ok;
}

void print_record(const Link_session &session)
{
    // The QFile borrows stdout: opened without AutoCloseHandle, it flushes at the end of the scope
    // but leaves the stream open.
    QFile out;
    if (out.open(stdout, QIODevice::WriteOnly))
        out.write(json_for_terminal(record_to_json(session.record())));
}

// The record is printed either way; a unit that left requests unanswered is no success.
int record_result(const Link_session &session, Link_session::Outcome outcome)
{
    // Any outcome but done ends here with a message and a status, before a record is printed.
    if (outcome != Link_session::Outcome::done)
        return failed_outcome(session, outcome);
    print_record(session);
    // The commands can be done as a whole although single requests went unanswered, so this count
    // is checked separately, after the record is out.
    const int unanswered = session.thread()->unanswered_exchanges;
    if (unanswered > 0)
        return say(Exit_status::unit_not_answering,
            QStringLiteral("%1 request(s) got no complete reply; their fields hold what came")
                .arg(unanswered));
    return Exit_status::ok;
}

QList<Queued_command> plain(std::initializer_list<Command_id> ids)
{
    QList<Queued_command> commands;
    for (Command_id id : ids)
        commands.append({id, false, {}});
    return commands;
}

// NaN, infinite, negative and oversized values become -1, the same text action_sd_list() gives for
// a name without a size.
QString size_text(double size)
{
    // Sizes are validated where they are read; print only what is a byte count.
    if (!std::isfinite(size) || size < 0 || size > 9007199254740992.0)
        return QStringLiteral("-1");
    // The bound above is 2^53, up to which a double holds every whole number, so the cast cannot
    // overflow and drops just a fraction: 1536.7 prints as 1536.
    return QString::number(qint64(size));
}

// Hands each batch to the writer once the start has made one.
class Writer_feed : public Batch_sink
{
public:
    explicit Writer_feed(const std::unique_ptr<Sample_writer> &writer) : writer(writer) { }
    void take_batch(const Sample_batch &batch) override
    {
        if (writer)
            writer->take_batch(batch);
    }

private:
    const std::unique_ptr<Sample_writer> &writer;
};

} // namespace

int action_info(Link_session &session)
{
    QList<Queued_command> commands;
    for (Command_id id : read_back_queries)
        commands.append({id, false, {}});
    return record_result(session, session.perform(commands));
}

int action_run(Link_session &session, const QList<Queued_command> &commands)
{
    return record_result(session, session.perform(commands));
}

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
    thread->status_polling = false;
    bool start_reported = false;
    Dcct_data start_record;
    std::unique_ptr<Sample_writer> writer;
    bool write_failed = false;
    // The writer exists from the moment the start is known, before any batch behind the start
    // is delivered: every sample from the first reaches the file.
    QObject::connect(
        thread, &Dcct_thread::korvex_start_acquire, &session,
        [&](const Dcct_data &d) {
            start_reported = true;
            start_record = d;
            if (!d.acquiring || writer || recorder)
                return;
            writer = std::make_unique<Sample_writer>(&out, d.acq_type);
            write_failed = !writer->write_header();
        },
        Qt::QueuedConnection);
    // The file loses nothing: the link waits for it rather than drop a batch. The context goes
    // first, with any delivery still posted, so that nothing reaches the feed after it.
    Writer_feed feed(writer);
    QObject feed_context;
    if (!hdf5)
        connect_sink(
            thread, &feed_context, &feed, default_sink_bound_samples, Sink_delivery::lossless);

    thread->enqueue_command(Command_id::query_frequency);
    thread->enqueue_command(Command_id::set_print, QStringLiteral("ON"));
    thread->enqueue_command(Command_id::set_acquisition, QStringLiteral("ON"));
    const qint64 start_bound = session.command_bound_ms(Command_id::query_frequency)
        + session.command_bound_ms(Command_id::set_print)
        + session.command_bound_ms(Command_id::set_acquisition)
        + session.command_bound_ms(Link_session::plain_command);
    if (!session.wait_until([&] { return start_reported; }, start_bound)) {
        if (session.thread()->is_connected)
            return say(Exit_status::unit_not_answering, "the start was not reported in time");
        return connection_failed(session);
    }
    if (!start_record.acquiring)
        return say(Exit_status::start_refused, "the unit refused to start the acquisition");
    if (usable_frequency(start_record.frequency) <= 0)
        say(Exit_status::ok,
            "the unit's frequency \"" + escaped_for_terminal(start_record.frequency)
                + "\" is no usable rate: time_s counts samples");

    QElapsedTimer running;
    running.start();
    const qint64 duration_ms = qint64(options.seconds * 1000.0);
    const bool kept_up
        = session.wait_until([&] { return running.elapsed() >= duration_ms; }, duration_ms + 1000);
    bool stopped = false;
    if (kept_up) {
        thread->enqueue_command(Command_id::set_acquisition, QStringLiteral("OFF"));
        stopped = session.wait_until([&] { return !thread->snapshot().acquiring; },
            session.command_bound_ms(Command_id::set_acquisition)
                + session.command_bound_ms(Link_session::plain_command));
    }
    // The last batch was posted before acquiring was cleared.
    QCoreApplication::sendPostedEvents();
    Recorder::Summary recorded;
    if (recorder) {
        recorded = recorder->finish(thread);
        QCoreApplication::sendPostedEvents();
        say(Exit_status::ok, QStringLiteral("%1 samples").arg(recorded.samples));
    } else {
        out.flush();
        say(Exit_status::ok, QStringLiteral("%1 samples").arg(writer->samples_written()));
    }
    if (!kept_up || (!stopped && !thread->is_connected))
        return connection_failed(session);
    if (recorder ? recorded.failed || recorded.path.isEmpty() : write_failed || writer->failed())
        return say(Exit_status::output_failed, "the samples were not all written");
    if (!stopped)
        return say(Exit_status::unit_streaming,
            "the unit did not acknowledge acq:OFF: it may still be acquiring");
    return Exit_status::ok;
}

int action_sd_list(Link_session &session)
{
    const Link_session::Outcome outcome = session.perform(plain({Command_id::list_sd_files}));
    if (outcome != Link_session::Outcome::done)
        return failed_outcome(session, outcome);
    const Dcct_data d = session.record();
    QTextStream listing(stdout);
    // The two lists can differ in length: with three names and two sizes, the third name is listed
    // with -1.
    for (int i = 0; i < d.sd_files.size(); ++i)
        listing << escaped_for_terminal(d.sd_files.at(i)) << '\t'
                << size_text(d.sd_file_sizes.value(i, -1)) << '\n';
    listing.flush();
    // The names received are already printed, so a cut listing is still usable. The cut is tested
    // first because its message is the more specific one.
    if (d.sd_listing_cut)
        return say(Exit_status::transfer_failed,
            QStringLiteral("the listing was cut at %1 names")
                .arg(session.thread()->transfer_limits.name_limit));
    if (!d.sd_listing_complete)
        return say(Exit_status::transfer_failed,
            d.sd_files.isEmpty() ? QStringLiteral("the unit's listing failed")
                                 : QStringLiteral("the unit did not give every size"));
    return Exit_status::ok;
}

int action_sd_read(Link_session &session, const Cli_options &options)
{
    bool read_reported = false;
    Dcct_data file;
    // Connected before the command is queued, so the report of the read cannot be missed.
    QObject::connect(
        session.thread(), &Dcct_thread::file_read, &session,
        [&](const Dcct_data &d) {
            read_reported = true;
            file = d;
        },
        Qt::QueuedConnection);
    session.thread()->enqueue_command(Command_id::read_sd_file, options.file_name);
    const qint64 bound = session.command_bound_ms(Command_id::read_sd_file)
        + session.command_bound_ms(Link_session::plain_command);
    if (!session.wait_until([&] { return read_reported; }, bound)) {
        if (session.thread()->is_connected)
            return say(Exit_status::unit_not_answering, "the read did not end in time");
        return connection_failed(session);
    }
    // Returns before the output is opened, so a failed transfer leaves an existing file as it was.
    if (!file.sd_read_complete)
        return say(Exit_status::transfer_failed,
            "the unit's copy of " + escaped_for_terminal(options.file_name)
                + " failed or is short of the size it reported");
    // QSaveFile writes to a temporary file and puts it in place on commit(), so an older file
    // survives until the new one is whole.
    QSaveFile out(options.out);
    if (!out.open(QIODevice::WriteOnly))
        return say(Exit_status::output_failed, "cannot write " + options.out);
    // The chunks hold the file's bytes one to one (Latin-1), NUL bytes included.
    for (const QString &chunk : file.sd_file_lines)
        out.write(chunk.toLatin1());
    // A failed write makes commit() fail as well, so the single writes above need no check of
    // their own.
    if (!out.commit())
        return say(Exit_status::output_failed, "cannot write " + options.out);
    return Exit_status::ok;
}
