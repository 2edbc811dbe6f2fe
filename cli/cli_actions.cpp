#include "cli_actions.h"

#include "dcct_thread.h"
#include "link_session.h"
#include "record_json.h"
#include "sample_writer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <QTextStream>

#include <cstdio>

namespace {

// The queries the setup dialog reads back, in its order.
const int read_back[] = {80, 73, 256, 257, 258, 133, 134, 67, 71, 69, 7, 5, 39, 40, 130, 131, 117,
    82, 4, 136, 144, 146, 148, 262, 264, 272, 274, 32, 103};

int connection_failed(const Link_session &session)
{
    QTextStream(stderr) << "korvex-cli: connection failed: " << session.failure() << '\n';
    return Exit_status::connection_failed;
}

void print_record(const Link_session &session)
{
    QTextStream(stdout) << QJsonDocument(record_to_json(session.record())).toJson();
}

QList<Queued_command> plain(std::initializer_list<int> numbers)
{
    QList<Queued_command> commands;
    for (int number : numbers)
        commands.append({number, false, {}});
    return commands;
}

} // namespace

int action_info(Link_session &session)
{
    QList<Queued_command> commands;
    for (int number : read_back)
        commands.append({number, false, {}});
    if (!session.perform(commands))
        return connection_failed(session);
    print_record(session);
    return Exit_status::ok;
}

int action_run(Link_session &session, const QList<Queued_command> &commands)
{
    if (!session.perform(commands))
        return connection_failed(session);
    print_record(session);
    return Exit_status::ok;
}

int action_acquire(Link_session &session, const Cli_options &options)
{
    QFile out;
    const bool opened = options.out.isEmpty()
        ? out.open(stdout, QIODevice::WriteOnly)
        : (out.setFileName(options.out), out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    if (!opened) {
        QTextStream(stderr) << "korvex-cli: cannot write " << options.out << '\n';
        return Exit_status::output_failed;
    }

    Dcct_thread *thread = session.thread();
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
            if (!d.acquiring || writer)
                return;
            writer = std::make_unique<Sample_writer>(&out, d.acq_type);
            write_failed = !writer->write_header();
        },
        Qt::QueuedConnection);
    QObject::connect(
        thread, &Dcct_thread::data_updated, &session,
        [&](const Dcct_data &d) {
            if (writer && !writer->write_published(d))
                write_failed = true;
        },
        Qt::QueuedConnection);

    thread->enqueue_command(5);
    thread->enqueue_command(16, QStringLiteral("ON"));
    thread->enqueue_command(3, QStringLiteral("ON"));
    if (!session.wait_until([&] { return start_reported; }))
        return connection_failed(session);
    if (!start_record.acquiring) {
        QTextStream(stderr) << "korvex-cli: the unit refused to start the acquisition\n";
        return Exit_status::start_refused;
    }

    QElapsedTimer running;
    running.start();
    const qint64 duration_ms = qint64(options.seconds * 1000.0);
    const bool kept_up = session.wait_until([&] { return running.elapsed() >= duration_ms; });
    if (kept_up) {
        thread->enqueue_command(3, QStringLiteral("OFF"));
        session.wait_until([&] { return !thread->snapshot().acquiring; }, 10000);
    }
    // The last, shorter buffer was posted before acquiring was cleared.
    QCoreApplication::sendPostedEvents();
    out.flush();
    QTextStream(stderr) << "korvex-cli: " << writer->samples_written() << " samples\n";
    if (!kept_up)
        return connection_failed(session);
    if (write_failed)
        return Exit_status::output_failed;
    return Exit_status::ok;
}

int action_sd_list(Link_session &session)
{
    if (!session.perform(plain({96})))
        return connection_failed(session);
    const Dcct_data d = session.record();
    QTextStream listing(stdout);
    for (int i = 0; i < d.sd_files.size(); ++i)
        listing << d.sd_files.at(i) << '\t' << qint64(d.sd_file_sizes.value(i, -1)) << '\n';
    return Exit_status::ok;
}

int action_sd_read(Link_session &session, const Cli_options &options)
{
    bool read_reported = false;
    Dcct_data file;
    QObject::connect(
        session.thread(), &Dcct_thread::file_read, &session,
        [&](const Dcct_data &d) {
            read_reported = true;
            file = d;
        },
        Qt::QueuedConnection);
    session.thread()->enqueue_command(97, options.file_name);
    if (!session.wait_until([&] { return read_reported; }))
        return connection_failed(session);
    if (file.sd_file_lines.isEmpty()) {
        QTextStream(stderr) << "korvex-cli: the unit sent nothing for " << options.file_name
                            << '\n';
        return Exit_status::transfer_failed;
    }
    QSaveFile out(options.out);
    if (!out.open(QIODevice::WriteOnly))
        return Exit_status::output_failed;
    // The chunks hold the file's bytes one to one (Latin-1).
    for (const QString &chunk : file.sd_file_lines)
        out.write(chunk.toLatin1());
    return out.commit() ? Exit_status::ok : Exit_status::output_failed;
}
