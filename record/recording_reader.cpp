// SPDX-License-Identifier: GPL-3.0-or-later
#include "record/recording_reader.h"

#include "record/dataset_reading.h"
#include "record/hdf5_handle.h"
#include "record/recording_attributes.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <hdf5.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Read in blocks, so that a long file shows its progress, can be cancelled, and an unreadable
// stretch near the end costs only the samples after it.
// Small enough that the blocks of every dataset stay in the processor's cache while they are
// turned into points, and a whole number of the recorder's chunks.
constexpr int block_samples = 1 << 16;
constexpr unsigned swmr_read_attempts = 12;

// The library's explanation of the last failure, taken from this thread's error stack before
// the next call clears it.
struct Failure
{
    bool truncated = false;
    QString detail;
};

herr_t collect_failure(unsigned, const H5E_error2_t *error, void *data)
{
    auto *failure = static_cast<Failure *>(data);
    if (error->min_num == H5E_TRUNCATED)
        failure->truncated = true;
    // The innermost record says what went wrong; the outer ones only which call it was.
    if (error->desc && *error->desc)
        failure->detail = QString::fromUtf8(error->desc);
    // Zero keeps the walk going, so a truncation is noticed in whichever record it stands.
    return 0;
}

Failure last_failure()
{
    Failure failure;
    H5Ewalk2(H5E_DEFAULT, H5E_WALK_UPWARD, collect_failure, &failure);
    return failure;
}

// A file cut short (a disk that filled, a copy that stopped) ends before the end its
// superblock names, and the library refuses it unless told to skip that check, as its own
// repair tools do. What lies before the cut is then read; what lies after it fails its reads or
// lies beyond the file's size, and is told as missing.
void skip_end_of_file_check(hid_t access)
{
    hbool_t skip = true;
    if (H5Pexist(access, "skip_eof_check") > 0)
        H5Pset(access, "skip_eof_check", &skip);
    else
        H5Pinsert2(access, "skip_eof_check", sizeof(skip), &skip, nullptr, nullptr, nullptr,
            nullptr, nullptr, nullptr);
}

hid_t open_file(const QString &path, bool swmr, bool cut_short, Failure *failure)
{
    const QByteArray name = QFile::encodeName(path);
    Hdf5_handle access(H5Pcreate(H5P_FILE_ACCESS), H5Pclose);
    if (cut_short)
        skip_end_of_file_check(access);
    // A reader of a file being written tries a checksummed read again, waiting twice as long
    // each time, in case it met the writer mid-update. Damaged metadata fails every try, and the
    // library's 100 tries would then wait for ages; a dozen still outlast any update.
    if (swmr)
        H5Pset_metadata_read_attempts(access, swmr_read_attempts);
    const hid_t file
        = H5Fopen(name.constData(), H5F_ACC_RDONLY | (swmr ? H5F_ACC_SWMR_READ : 0), access);
    if (file < 0)
        *failure = last_failure();
    return file;
}

} // namespace

const QStringList &Recording_reader::value_datasets()
{
    static const QStringList names {QStringLiteral("current"), QStringLiteral("head_temperature"),
        QStringLiteral("external_temperature"), QStringLiteral("adc_temperature")};
    return names;
}

QString Recording_reader::shown_text(const QString &text)
{
    // Every legend, title and box that shows the text pays for its length on each paint.
    static const QLatin1String cut_marker("...");
    const QString kept = text.size() <= Recording::text_limit
        ? text
        : text.left(Recording::text_limit - cut_marker.size()) + cut_marker;
    QString shown;
    shown.reserve(kept.size());
    for (const QChar c : kept) {
        const ushort code = c.unicode();
        // Control characters end or break a line; direction marks and overrides turn the rest
        // of a legend or a title around.
        const bool hidden = c.category() == QChar::Other_Control
            || (code >= 0x200e && code <= 0x200f) || (code >= 0x2028 && code <= 0x202e)
            || (code >= 0x2066 && code <= 0x2069) || code == 0x061c;
        if (hidden)
            shown += QStringLiteral("\\x%1").arg(code, 2, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    return shown;
}

// The open file and its datasets between open and read_blocks.
struct Recording_reader::State
{
    std::unique_ptr<Hdf5_handle> file;
    std::unique_ptr<Dataset_reading> time;
    std::vector<std::unique_ptr<Dataset_reading>> channels; // the usable ones, in trace order
};

Recording_reader::Recording_reader(QString path) : path(std::move(path)) { }

Recording_reader::~Recording_reader() = default;

void Recording_reader::set_progress(std::function<void(double)> progress)
{
    this->progress = std::move(progress);
}

// The flag is borrowed and must outlive read(); null turns cancelling off. Being atomic, it may be
// set from another thread.
void Recording_reader::set_cancel_flag(const std::atomic_bool *cancel)
{
    this->cancel = cancel;
}

Recording_reader::Result Recording_reader::open()
{
    state.reset();
    Result result;
    auto fail = [&result](const QString &error) {
        result.error = error;
        return result;
    };
    const QFileInfo info(path);
    if (!info.exists())
        return fail(QCoreApplication::translate("Recording_reader", "The file does not exist."));
    if (!info.isFile() || !info.isReadable())
        return fail(QCoreApplication::translate("Recording_reader", "The file cannot be read."));

    // Failures are reported here, not printed by the library.
    H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
    const QByteArray name = QFile::encodeName(path);
    if (H5Fis_hdf5(name.constData()) <= 0)
        return fail(QCoreApplication::translate("Recording_reader", "It is not an HDF5 file."));

    // A file still being written opens only for single-writer/multiple-reader access; a file in
    // an older format only without it.
    Failure failure;
    bool swmr = true;
    hid_t file_id = open_file(path, true, false, &failure);
    if (file_id < 0) {
        swmr = false;
        file_id = open_file(path, false, false, &failure);
    }
    bool cut_short = false;
    if (file_id < 0 && failure.truncated) {
        Failure again;
        file_id = open_file(path, false, true, &again);
        cut_short = file_id >= 0;
    }
    if (file_id < 0) {
        if (failure.truncated)
            return fail(QCoreApplication::translate(
                "Recording_reader", "The file is truncated: it ends before the data it lists."));
        if (failure.detail.isEmpty())
            return fail(QCoreApplication::translate(
                "Recording_reader", "The HDF5 library cannot open it."));
        return fail(
            QCoreApplication::translate("Recording_reader", "The HDF5 library cannot open it (%1).")
                .arg(failure.detail));
    }
    auto file = std::make_unique<Hdf5_handle>(file_id, H5Fclose);

    Recording &recording = result.recording;
    recording.path = path;
    if (cut_short)
        recording.notes << QCoreApplication::translate("Recording_reader",
            "The file ends before the end it was written with; "
            "what lies before the cut is read.");
    recording.unit_name = attribute_text(*file, "unit_name");
    recording.address = attribute_text(*file, "address");
    recording.firmware = attribute_text(*file, "firmware");
    recording.head = attribute_text(*file, "head");
    recording.program_version = attribute_text(*file, "program_version");
    recording.start_time_text = attribute_text(*file, "start_time");
    recording.start_time = QDateTime::fromString(recording.start_time_text, Qt::ISODateWithMs);
    bool number = false;
    if (const qint64 type = attribute_text(*file, "acquisition_type").toLongLong(&number); number)
        recording.acquisition_type = type;
    if (const double hz = attribute_text(*file, "frequency_hz").toDouble(&number); number)
        recording.frequency_hz = hz;

    const hsize_t file_size = hsize_t(qMax<qint64>(0, info.size()));
    auto time = std::make_unique<Dataset_reading>(*file, QStringLiteral("time"), swmr, file_size);
    if (!time->present)
        return fail(QCoreApplication::translate(
            "Recording_reader", "It holds no dataset 'time': it is no recording."));
    if (!time->usable)
        return fail(time->problem);
    if (!time->problem.isEmpty())
        recording.notes << time->problem;
    auto opened = std::make_unique<State>();
    bool any_present = false;
    for (const QString &dataset : value_datasets()) {
        auto channel = std::make_unique<Dataset_reading>(*file, dataset, swmr, file_size);
        if (!channel->present)
            continue;
        any_present = true;
        if (!channel->problem.isEmpty())
            recording.notes << channel->problem;
        if (!channel->usable)
            continue;
        recording.channels.append({dataset, {}});
        opened->channels.push_back(std::move(channel));
    }
    if (!any_present)
        return fail(
            QCoreApplication::translate("Recording_reader", "It holds none of the datasets %1.")
                .arg(value_datasets().join(QLatin1String(", "))));
    if (recording.channels.isEmpty())
        return fail(recording.notes.join(QLatin1Char(' ')));
    opened->time = std::move(time);
    opened->file = std::move(file);
    state = std::move(opened);
    result.ok = true;
    return result;
}

qint64 Recording_reader::time_length() const
{
    return state ? qint64(state->time->length) : 0;
}

QVector<qint64> Recording_reader::channel_lengths() const
{
    QVector<qint64> lengths;
    if (state) {
        for (const auto &channel : state->channels)
            lengths << qint64(channel->length);
    }
    return lengths;
}

bool Recording_reader::read_blocks(
    qint64 first, const std::function<void(const Recording_block &)> &sink, QStringList *notes)
{
    if (!state)
        return true;
    Dataset_reading &time = *state->time;
    const int channels = int(state->channels.size());
    // Problems found on opening are told already; those found while reading are added.
    const QString time_problem = time.problem;
    QStringList channel_problems;
    for (const auto &channel : state->channels)
        channel_problems << channel->problem;
    auto end = [&] {
        qint64 last = qint64(time.length);
        for (const auto &channel : state->channels)
            last = qMax(last, qint64(channel->length));
        return last;
    };
    first = qMax<qint64>(0, first);
    const qint64 total = qMax<qint64>(1, end() - first);
    // Two sets of blocks, used in turn.
    const size_t set_samples = size_t(block_samples) * size_t(channels + 1);
    std::vector<double> buffers(2 * set_samples);
    Recording_block block;
    block.values.resize(channels);
    block.counts.resize(channels);
    bool cancelled = false;
    int turn = 0;
    for (qint64 at = first; at < end(); at += block_samples, turn ^= 1) {
        if (cancel && cancel->load()) {
            cancelled = true;
            break;
        }
        double *set = buffers.data() + size_t(turn) * set_samples;
        block.first = at;
        block.time = set;
        block.time_count = time.read_into(hsize_t(at), block_samples, set);
        for (int c = 0; c < channels; ++c) {
            double *values = set + size_t(block_samples) * size_t(c + 1);
            block.values[c] = values;
            block.counts[c]
                = state->channels[size_t(c)]->read_into(hsize_t(at), block_samples, values);
        }
        sink(block);
        if (progress)
            progress(qMin(1.0, double(at + block_samples - first) / double(total)));
    }
    sink(Recording_block {
        qMax(first, end()), nullptr, 0, QVector<const double *>(channels), QVector<int>(channels)});
    if (notes) {
        if (time.problem != time_problem)
            *notes << time.problem;
        for (int c = 0; c < channels; ++c) {
            if (state->channels[size_t(c)]->problem != channel_problems[c])
                *notes << state->channels[size_t(c)]->problem;
        }
    }
    if (progress && !cancelled)
        progress(1.0);
    state.reset();
    return !cancelled;
}

Recording_reader::Result Recording_reader::read()
{
    Result result = open();
    if (!result.ok)
        return result;
    Recording &recording = result.recording;
    const qint64 time_samples = time_length();
    const QVector<qint64> lengths = channel_lengths();
    recording.time.reserve(int(time_samples));
    for (int c = 0; c < recording.channels.size(); ++c)
        recording.channels[c].values.reserve(int(lengths[c]));
    auto append = [](QVector<double> &values, const double *samples, int count) {
        const int old_size = values.size();
        values.resize(old_size + count);
        std::copy(samples, samples + count, values.data() + old_size);
    };
    const bool complete = read_blocks(
        0,
        [&](const Recording_block &block) {
            append(recording.time, block.time, block.time_count);
            for (int c = 0; c < recording.channels.size(); ++c)
                append(recording.channels[c].values, block.values[c], block.counts[c]);
        },
        &recording.notes);
    if (!complete) {
        result.ok = false;
        result.cancelled = true;
        result.recording = Recording();
        return result;
    }
    // A dataset already said to be short needs no second sentence.
    const QString noted = recording.notes.join(QLatin1Char('\n'));
    const bool time_noted = noted.contains(QLatin1String("'time'"));
    for (const Recording_channel &channel : qAsConst(recording.channels)) {
        if (channel.values.size() != recording.time.size() && !time_noted
            && !noted.contains(QLatin1Char('\'') + channel.dataset + QLatin1Char('\'')))
            recording.notes << QCoreApplication::translate("Recording_reader",
                "The dataset '%1' holds %2 samples and 'time' %3; "
                "the trace has %4.")
                                   .arg(channel.dataset)
                                   .arg(channel.values.size())
                                   .arg(recording.time.size())
                                   .arg(qMin(channel.values.size(), recording.time.size()));
    }
    return result;
}
