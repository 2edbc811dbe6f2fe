// SPDX-License-Identifier: GPL-3.0-or-later
#include "record/recording_reader.h"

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
// A Qt 5 container holds at most 2 GiB; beyond this a trace would not fit the plot either.
constexpr hsize_t most_samples = 120000000;
constexpr unsigned swmr_read_attempts = 12;
// Bytes of a text attribute read: UTF-8 takes at most four per character, and one more
// character than shown says that the text was cut.
constexpr size_t text_bytes = 4 * (Recording::text_limit + 1);

// Closes an HDF5 identifier when it goes out of scope.
class Handle
{
public:
    using Close = herr_t (*)(hid_t);
    Handle(hid_t id, Close close) : id(id), close(close) { }
    ~Handle()
    {
        if (id >= 0)
            close(id);
    }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    bool valid() const { return id >= 0; }
    operator hid_t() const { return id; }

private:
    hid_t id;
    Close close;
};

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
    Handle access(H5Pcreate(H5P_FILE_ACCESS), H5Pclose);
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

QString string_attribute(hid_t attribute, hid_t type)
{
    if (H5Tis_variable_str(type) > 0) {
        Handle memory(H5Tcopy(H5T_C_S1), H5Tclose);
        H5Tset_size(memory, H5T_VARIABLE);
        H5Tset_cset(memory, H5Tget_cset(type));
        char *text = nullptr;
        if (H5Aread(attribute, memory, &text) < 0 || !text)
            return {};
        // The library hands over the whole text, which the file's size bounds; only its start
        // is kept.
        const QString value = QString::fromUtf8(text, int(qstrnlen(text, text_bytes)));
        H5free_memory(text);
        return value;
    }
    const size_t size = H5Tget_size(type);
    if (size == 0)
        return {};
    // Converted to a shorter string, a longer one arrives cut.
    const size_t kept = std::min(size, text_bytes);
    Handle memory(H5Tcopy(H5T_C_S1), H5Tclose);
    H5Tset_size(memory, kept + 1);
    H5Tset_strpad(memory, H5T_STR_NULLTERM);
    H5Tset_cset(memory, H5Tget_cset(type));
    QByteArray bytes(int(kept) + 1, '\0');
    if (H5Aread(attribute, memory, bytes.data()) < 0)
        return {};
    return QString::fromUtf8(bytes.constData(), int(qstrnlen(bytes.constData(), kept)));
}

// A scalar root attribute as text; numbers are written out. Empty when absent or unreadable.
QString attribute_text(hid_t file, const char *name)
{
    if (H5Aexists(file, name) <= 0)
        return {};
    Handle attribute(H5Aopen(file, name, H5P_DEFAULT), H5Aclose);
    if (!attribute.valid())
        return {};
    Handle space(H5Aget_space(attribute), H5Sclose);
    if (H5Sget_simple_extent_npoints(space) != 1)
        return {};
    Handle type(H5Aget_type(attribute), H5Tclose);
    switch (H5Tget_class(type)) {
    case H5T_STRING:
        return Recording_reader::shown_text(string_attribute(attribute, type));
    case H5T_INTEGER: {
        long long value = 0;
        return H5Aread(attribute, H5T_NATIVE_LLONG, &value) < 0 ? QString()
                                                                : QString::number(value);
    }
    case H5T_FLOAT: {
        double value = 0;
        return H5Aread(attribute, H5T_NATIVE_DOUBLE, &value) < 0 ? QString()
                                                                 : QString::number(value, 'g', 17);
    }
    default:
        return {};
    }
}

// Where a dataset keeps its samples, if not inside the file: such data is never read, since
// the other place may be a FIFO, a device or another user's file.
QString outside_storage(hid_t dataset)
{
    Handle properties(H5Dget_create_plist(dataset), H5Pclose);
    if (!properties.valid())
        return QCoreApplication::translate("Recording_reader", "an unknown place");
    switch (H5Pget_layout(properties)) {
    case H5D_COMPACT:
    case H5D_CONTIGUOUS:
    case H5D_CHUNKED:
        return H5Pget_external_count(properties) > 0
            ? QCoreApplication::translate("Recording_reader", "external files")
            : QString();
    case H5D_VIRTUAL:
        return QCoreApplication::translate(
            "Recording_reader", "other datasets (a virtual dataset)");
    default:
        return QCoreApplication::translate("Recording_reader", "an unknown place");
    }
}

// Reads a 1-D numeric dataset, block by block, as far as it is readable.
class Dataset_reading
{
public:
    Dataset_reading(hid_t file, const QString &name, bool swmr, hsize_t file_size) : name(name)
    {
        const QByteArray path = name.toUtf8();
        if (H5Lexists(file, path.constData(), H5P_DEFAULT) <= 0)
            return;
        present = true;
        // Only the file's own objects: a link may lead into another file.
        H5L_info_t link {};
        if (H5Lget_info(file, path.constData(), &link, H5P_DEFAULT) < 0
            || link.type != H5L_TYPE_HARD) {
            problem = QCoreApplication::translate(
                "Recording_reader", "The dataset '%1' is a link to another file; it is not read.")
                          .arg(name);
            return;
        }
        dataset = H5Dopen2(file, path.constData(), H5P_DEFAULT);
        if (dataset < 0) {
            problem = QCoreApplication::translate(
                "Recording_reader", "The dataset '%1' could not be opened.")
                          .arg(name);
            return;
        }
        if (const QString elsewhere = outside_storage(dataset); !elsewhere.isEmpty()) {
            problem = QCoreApplication::translate("Recording_reader",
                "The dataset '%1' keeps its samples outside the file, in %2; it is not read.")
                          .arg(name, elsewhere);
            return;
        }
        // A file being written has grown since it was opened.
        if (swmr)
            H5Drefresh(dataset);
        Handle type(H5Dget_type(dataset), H5Tclose);
        const H5T_class_t type_class = H5Tget_class(type);
        if (type_class != H5T_INTEGER && type_class != H5T_FLOAT) {
            problem = QCoreApplication::translate(
                "Recording_reader", "The dataset '%1' holds no numbers.")
                          .arg(name);
            return;
        }
        space = H5Dget_space(dataset);
        if (space < 0 || H5Sget_simple_extent_ndims(space) != 1) {
            problem = QCoreApplication::translate(
                "Recording_reader", "The dataset '%1' is not a list of samples.")
                          .arg(name);
            return;
        }
        hsize_t dims = 0;
        H5Sget_simple_extent_dims(space, &dims, nullptr);
        length = dims;
        if (length > most_samples) {
            problem = QCoreApplication::translate(
                "Recording_reader", "Only the first %1 of the %2 samples of '%3' are read.")
                          .arg(most_samples)
                          .arg(length)
                          .arg(name);
            length = most_samples;
        }
        const hsize_t stored = stored_length(file, file_size);
        if (stored < length) {
            problem = QCoreApplication::translate("Recording_reader",
                "The dataset '%1' is stored up to sample %2 of %3; the rest is not in the file.")
                          .arg(name)
                          .arg(stored)
                          .arg(length);
            length = stored;
        }
        usable = true;
    }
    ~Dataset_reading()
    {
        if (space >= 0)
            H5Sclose(space);
        if (dataset >= 0)
            H5Dclose(dataset);
    }
    Dataset_reading(const Dataset_reading &) = delete;
    Dataset_reading &operator=(const Dataset_reading &) = delete;

    // Reads the samples from first on, at most count, into out; returns how many it read. A
    // damaged stretch ends the dataset where it starts.
    int read_into(hsize_t first, int count, double *out)
    {
        if (!usable || first >= length || count <= 0)
            return 0;
        const hsize_t end = std::min<hsize_t>(length, first + hsize_t(count));
        hsize_t at = first;
        hsize_t block = end - first;
        while (at < end) {
            const hsize_t n = std::min(block, end - at);
            if (read_block(at, n, out + (at - first))) {
                at += n;
                continue;
            }
            if (n == 1) {
                problem = QCoreApplication::translate("Recording_reader",
                    "The dataset '%1' is readable up to sample %2 of %3; the rest is damaged.")
                              .arg(name)
                              .arg(at)
                              .arg(length);
                length = at;
                break;
            }
            block = std::max<hsize_t>(1, n / 2);
        }
        return int(at - first);
    }

    const QString name;
    bool present = false;
    bool usable = false;
    QString problem;
    hsize_t length = 0;

private:
    // How many samples lie within the file. Past its end the library reads zeros, and where the
    // writer extended a dataset but died before the samples were stored it reads the fill
    // value: neither is a sample.
    hsize_t stored_length(hid_t file, hsize_t file_size) const
    {
        Handle file_properties(H5Fget_create_plist(file), H5Pclose);
        hsize_t base = 0;
        H5Pget_userblock(file_properties, &base);
        Handle properties(H5Dget_create_plist(dataset), H5Pclose);
        switch (H5Pget_layout(properties)) {
        case H5D_CHUNKED: {
            hsize_t chunk = 0;
            if (H5Pget_chunk(properties, 1, &chunk) != 1 || chunk == 0)
                return length;
            for (hsize_t start = 0; start < length; start += chunk) {
                unsigned filters = 0;
                haddr_t address = HADDR_UNDEF;
                hsize_t size = 0;
                if (H5Dget_chunk_info_by_coord(dataset, &start, &filters, &address, &size) < 0
                    || address == HADDR_UNDEF || base + address + size > file_size)
                    return start;
            }
            return length;
        }
        case H5D_CONTIGUOUS: {
            const haddr_t address = H5Dget_offset(dataset);
            Handle type(H5Dget_type(dataset), H5Tclose);
            const hsize_t element = H5Tget_size(type);
            if (address == HADDR_UNDEF || element == 0)
                return 0;
            const hsize_t start = base + address;
            return start >= file_size ? 0 : qMin(length, (file_size - start) / element);
        }
        default:
            return length;
        }
    }

    bool read_block(hsize_t offset, hsize_t count, double *out)
    {
        if (H5Sselect_hyperslab(space, H5S_SELECT_SET, &offset, nullptr, &count, nullptr) < 0)
            return false;
        Handle memory(H5Screate_simple(1, &count, nullptr), H5Sclose);
        return H5Dread(dataset, H5T_NATIVE_DOUBLE, memory, space, H5P_DEFAULT, out) >= 0;
    }

    hid_t dataset = -1;
    hid_t space = -1;
};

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
    std::unique_ptr<Handle> file;
    std::unique_ptr<Dataset_reading> time;
    std::vector<std::unique_ptr<Dataset_reading>> channels; // the usable ones, in trace order
};

Recording_reader::Recording_reader(QString path) : path(std::move(path)) { }

Recording_reader::~Recording_reader() = default;

void Recording_reader::set_progress(std::function<void(double)> progress)
{
    this->progress = std::move(progress);
}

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
    auto file = std::make_unique<Handle>(file_id, H5Fclose);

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
