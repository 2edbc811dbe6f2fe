// SPDX-License-Identifier: GPL-3.0-or-later
#include "record/recording_reader.h"

#include <QFileInfo>

#include <hdf5.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Read in blocks, so that a long file shows its progress, can be cancelled, and an unreadable
// stretch near the end costs only the samples after it.
constexpr hsize_t block_samples = hsize_t(1) << 20;
// A Qt 5 container holds at most 2 GiB; beyond this a trace would not fit the plot either.
constexpr hsize_t most_samples = 120'000'000;
// Counts the first try too, so a checksummed read is repeated at most eleven times.
constexpr unsigned swmr_read_attempts = 12;

// Closes an HDF5 identifier when it goes out of scope.
class Handle
{
public:
    using Close = herr_t (*)(hid_t);
    // Takes ownership of the id; close must be the function for that kind of id. A negative id is
    // accepted and never closed, so a failed call can be wrapped directly and tested with valid().
    Handle(hid_t id, Close close) : id(id), close(close) { }
    ~Handle()
    {
        if (id >= 0)
            close(id);
    }
    // A copy would close the same id twice.
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    bool valid() const { return id >= 0; }
    // Lends the id to library calls; the handle still closes it, so a callee must not.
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
    // Zero keeps the walk going, so a truncation is noticed in whichever record it stands.
    return 0;
}

Failure last_failure()
{
    Failure failure;
    H5Ewalk2(H5E_DEFAULT, H5E_WALK_UPWARD, collect_failure, &failure);
    return failure;
}

// Returns an id the caller has to close, or a negative one; *failure is written only when the open
// fails.
hid_t open_file(const QString &path, bool swmr, Failure *failure)
{
    const QByteArray name = QFile::encodeName(path);
    Handle access(H5Pcreate(H5P_FILE_ACCESS), H5Pclose);
    // A reader of a file being written tries a checksummed read again, waiting twice as long
    // each time, in case it met the writer mid-update. Damaged metadata fails every try, and the
    // library's 100 tries would then wait for ages; a dozen still outlast any update.
    if (swmr)
        H5Pset_metadata_read_attempts(access, swmr_read_attempts);
    const hid_t file
        = H5Fopen(name.constData(), H5F_ACC_RDONLY | (swmr ? H5F_ACC_SWMR_READ : 0), access);
    // The error stack is read while access is still open: closing it is another library call,
    // which would clear the stack.
    if (file < 0)
        *failure = last_failure();
    return file;
}

// Handles both ways HDF5 stores a string: variable length, where the library allocates the text,
// and fixed length, read into a local buffer. An unreadable one gives an empty string.
QString string_attribute(hid_t attribute, hid_t type)
{
    if (H5Tis_variable_str(type) > 0) {
        Handle memory(H5Tcopy(H5T_C_S1), H5Tclose);
        H5Tset_size(memory, H5T_VARIABLE);
        // HDF5 does not convert between character sets, so the memory type takes over the stored
        // one.
        H5Tset_cset(memory, H5Tget_cset(type));
        char *text = nullptr;
        if (H5Aread(attribute, memory, &text) < 0 || !text)
            return {};
        const QString value = QString::fromUtf8(text);
        // The library allocated the text, so it has to be freed by the library, and only after the
        // copy above.
        H5free_memory(text);
        return value;
    }
    const size_t size = H5Tget_size(type);
    // Size 0 is how H5Tget_size reports failure; the upper bound keeps a damaged size from causing
    // a huge allocation.
    if (size == 0 || size > 65536)
        return {};
    Handle memory(H5Tcopy(H5T_C_S1), H5Tclose);
    // The memory type ends in a null, which needs a byte of its own. "PROBE" stored in 5 bytes
    // without a terminator would come back as "PROB" from a 5-byte type; with 6 it is whole.
    H5Tset_size(memory, size + 1);
    H5Tset_cset(memory, H5Tget_cset(type));
    QByteArray bytes(int(size) + 1, '\0');
    if (H5Aread(attribute, memory, bytes.data()) < 0)
        return {};
    return QString::fromUtf8(bytes.constData(), int(qstrnlen(bytes.constData(), size)));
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
    // The reads below have room for exactly one value; an attribute with more elements would write
    // past it.
    if (H5Sget_simple_extent_npoints(space) != 1)
        return {};
    Handle type(H5Aget_type(attribute), H5Tclose);
    switch (H5Tget_class(type)) {
    case H5T_STRING:
        return string_attribute(attribute, type);
    case H5T_INTEGER: {
        long long value = 0;
        return H5Aread(attribute, H5T_NATIVE_LLONG, &value) < 0 ? QString()
                                                                : QString::number(value);
    }
    case H5T_FLOAT: {
        double value = 0;
        // With 17 significant digits a double survives the way through text: 0.1 becomes
        // 0.10000000000000001, which read() parses back to the same value.
        return H5Aread(attribute, H5T_NATIVE_DOUBLE, &value) < 0 ? QString()
                                                                 : QString::number(value, 'g', 17);
    }
    default:
        return {};
    }
}

// Reads a 1-D numeric dataset into values, block by block, as far as it is readable.
class Dataset_reading
{
public:
    // Reports through the members instead of failing: present false means no such dataset, present
    // without usable means problem says why, and usable with a problem means that only a shortened
    // length can be read. The file id must stay open as long as this object.
    Dataset_reading(hid_t file, const QString &name, bool swmr, hsize_t file_size) : name(name)
    {
        const QByteArray path = name.toUtf8();
        if (H5Lexists(file, path.constData(), H5P_DEFAULT) <= 0)
            return;
        present = true;
        dataset = H5Dopen2(file, path.constData(), H5P_DEFAULT);
        if (dataset < 0) {
            problem = QStringLiteral("The dataset '%1' could not be opened.").arg(name);
            return;
        }
        // A file being written has grown since it was opened.
        if (swmr)
            H5Drefresh(dataset);
        Handle type(H5Dget_type(dataset), H5Tclose);
        const H5T_class_t type_class = H5Tget_class(type);
        if (type_class != H5T_INTEGER && type_class != H5T_FLOAT) {
            problem = QStringLiteral("The dataset '%1' holds no numbers.").arg(name);
            return;
        }
        // Taken after the refresh, so that it has the grown extent. read_block later places its
        // selections in this same dataspace.
        space = H5Dget_space(dataset);
        // Only one dimension will do: dims here and the offset and count in read_block are single
        // values, where the library expects one per dimension.
        if (space < 0 || H5Sget_simple_extent_ndims(space) != 1) {
            problem = QStringLiteral("The dataset '%1' is not a list of samples.").arg(name);
            return;
        }
        hsize_t dims = 0;
        H5Sget_simple_extent_dims(space, &dims, nullptr);
        length = dims;
        if (length > most_samples) {
            problem = QStringLiteral("Only the first %1 of the %2 samples of '%3' are read.")
                          .arg(most_samples)
                          .arg(length)
                          .arg(name);
            length = most_samples;
        }
        // Measured after the cap, so no chunk beyond it is looked up. If both limits apply, this
        // message replaces the earlier one and its total is the capped length.
        const hsize_t stored = stored_length(file, file_size);
        if (stored < length) {
            problem = QStringLiteral(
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
        // Both ids stay -1 until opened, so a constructor that returned early leaves only what it
        // did open to be closed.
        if (space >= 0)
            H5Sclose(space);
        if (dataset >= 0)
            H5Dclose(dataset);
    }
    Dataset_reading(const Dataset_reading &) = delete;
    Dataset_reading &operator=(const Dataset_reading &) = delete;

    // Reads the next block; false once the dataset is done (read or unreadable from here on).
    bool read_next()
    {
        if (!usable || done >= length)
            return false;
        // The whole buffer is allocated at the first block, not in the constructor, so datasets
        // waiting their turn take no memory.
        if (values.isEmpty())
            values.resize(int(length));
        // Each call starts with the full block again, even if the last one had to shrink it.
        hsize_t block = block_samples;
        for (;;) {
            const hsize_t count = std::min(block, length - done);
            if (read_block(done, count)) {
                done += count;
                break;
            }
            // A single sample failed, so done is the index of the first unreadable one and reading
            // ends there.
            if (block == 1) {
                problem = QStringLiteral(
                    "The dataset '%1' is readable up to sample %2 of %3; the rest is damaged.")
                              .arg(name)
                              .arg(done)
                              .arg(length);
                length = done;
                break;
            }
            // Halves what was really asked for, not the nominal block, which near the end would be
            // cut to the same count again. With 1000 left and 300 of them readable, 1000 and 500
            // fail and 250 succeeds; the next call closes in on the rest. The lower bound of 1
            // keeps the count from reaching zero.
            block = std::max<hsize_t>(1, std::min(block, count) / 2);
        }
        // Cuts off the part of the buffer that was never filled when damage shortened the length.
        if (done >= length)
            values.resize(int(done));
        return done < length;
    }

    const QString name;
    bool present = false;
    bool usable = false;
    QString problem;
    // The number of samples aimed for; the cap, the stored length and damage can each lower it.
    hsize_t length = 0;
    // Samples read so far, which is also the index of the next one.
    hsize_t done = 0;
    QVector<double> values;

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
            // Without a chunk size nothing can be checked, so the length is taken as it is; a size
            // of 0 would also keep the loop below from advancing.
            if (H5Pget_chunk(properties, 1, &chunk) != 1 || chunk == 0)
                return length;
            // The first chunk that is missing or reaches past the end of the file ends the usable
            // part, even if later ones exist. With chunks of 8192 and a length of 20000 the starts
            // are 0, 8192 and 16384; if the third was never stored, 16384 samples remain. The size
            // is that of the chunk as stored, after any compression.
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
            // No address means no storage was allocated, so there are no samples; an element size
            // of 0 would divide by zero below.
            if (address == HADDR_UNDEF || element == 0)
                return 0;
            const hsize_t start = base + address;
            // The comparison comes first because the unsigned subtraction would wrap around. With
            // data from byte 2048 in a file of 10048 bytes and 8-byte elements, 8000 / 8 = 1000
            // samples are there; a partly stored last one is dropped by the division.
            return start >= file_size ? 0 : qMin(length, (file_size - start) / element);
        }
        default:
            return length;
        }
    }

    // Writes through a raw pointer, so values must already have its full size and offset + count
    // must not exceed length. After a failure done has not moved, so whatever landed in the buffer
    // is overwritten or cut off.
    bool read_block(hsize_t offset, hsize_t count)
    {
        // H5S_SELECT_SET replaces the previous selection, which lets one dataspace serve every
        // block.
        if (H5Sselect_hyperslab(space, H5S_SELECT_SET, &offset, nullptr, &count, nullptr) < 0)
            return false;
        Handle memory(H5Screate_simple(1, &count, nullptr), H5Sclose);
        // The library converts integers and floats of any width to double. The memory space starts
        // at 0 for each block, hence the shifted pointer.
        return H5Dread(
                   dataset, H5T_NATIVE_DOUBLE, memory, space, H5P_DEFAULT, values.data() + offset)
            >= 0;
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

Recording_reader::Recording_reader(QString path) : path(std::move(path)) { }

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

// Checks the file, opens it, takes the attributes, prepares all datasets and only then reads
// samples, so that progress knows its total from the start. Missing attributes are tolerated;
// without a usable time and at least one usable channel the read fails.
Recording_reader::Result Recording_reader::read()
{
    Result result;
    auto fail = [&result](const QString &error) {
        result.error = error;
        return result;
    };
    const QFileInfo info(path);
    if (!info.exists())
        return fail(QStringLiteral("The file does not exist."));
    if (!info.isFile() || !info.isReadable())
        return fail(QStringLiteral("The file cannot be read."));

    // Failures are reported here, not printed by the library.
    H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
    const QByteArray name = QFile::encodeName(path);
    if (H5Fis_hdf5(name.constData()) <= 0)
        return fail(QStringLiteral("It is not an HDF5 file."));

    // A file still being written opens only for single-writer/multiple-reader access; a file in
    // an older format only without it.
    Failure failure;
    // Remembers which way of opening worked; the datasets are refreshed only under the first.
    bool swmr = true;
    hid_t file_id = open_file(path, true, &failure);
    if (file_id < 0) {
        swmr = false;
        // A second failure overwrites the first, so the message below tells why the plain open
        // failed.
        file_id = open_file(path, false, &failure);
    }
    if (file_id < 0) {
        if (failure.truncated)
            return fail(QStringLiteral("The file is truncated: it ends before the data it lists."));
        if (failure.detail.isEmpty())
            return fail(QStringLiteral("The HDF5 library cannot open it."));
        return fail(QStringLiteral("The HDF5 library cannot open it (%1).").arg(failure.detail));
    }
    // Declared before the datasets and so destroyed after them: they are closed first on every
    // return below.
    Handle file(file_id, H5Fclose);

    Recording &recording = result.recording;
    recording.path = path;
    recording.unit_name = attribute_text(file, "unit_name");
    recording.address = attribute_text(file, "address");
    recording.firmware = attribute_text(file, "firmware");
    recording.head = attribute_text(file, "head");
    recording.program_version = attribute_text(file, "program_version");
    recording.start_time_text = attribute_text(file, "start_time");
    recording.start_time = QDateTime::fromString(recording.start_time_text, Qt::ISODateWithMs);
    bool number = false;
    // Empty text does not parse, so an absent attribute leaves the default that means "not
    // stored".
    if (const qint64 type = attribute_text(file, "acquisition_type").toLongLong(&number); number)
        recording.acquisition_type = type;
    if (const double hz = attribute_text(file, "frequency_hz").toDouble(&number); number)
        recording.frequency_hz = hz;

    // One size serves for all datasets; in a growing file, whatever lies beyond it counts as not
    // stored.
    const hsize_t file_size = hsize_t(qMax<qint64>(0, info.size()));
    Dataset_reading time(file, QStringLiteral("time"), swmr, file_size);
    if (!time.present)
        return fail(QStringLiteral("It holds no dataset 'time': it is no recording."));
    if (!time.usable)
        return fail(time.problem);
    std::vector<std::unique_ptr<Dataset_reading>> channels;
    for (const QString &dataset : value_datasets()) {
        // Absent datasets are dropped here, but present and unusable ones are kept so that their
        // problem reaches the notes.
        auto channel = std::make_unique<Dataset_reading>(file, dataset, swmr, file_size);
        if (channel->present)
            channels.push_back(std::move(channel));
    }
    if (channels.empty())
        return fail(QStringLiteral("It holds none of the datasets %1.")
                        .arg(value_datasets().join(QStringLiteral(", "))));

    // Counted in samples over all datasets; an unusable one adds 0. With time and two channels of
    // 1000 each, progress stands at 1/3 once time is read.
    double total = double(time.length);
    for (const auto &channel : channels)
        total += double(channel->length);
    double read_so_far = 0;
    // False means cancelled and nothing else; a damaged dataset ends early but still returns true.
    auto read_all = [&](Dataset_reading &reading) {
        hsize_t before = reading.done;
        bool more = true;
        while (more) {
            if (cancel && cancel->load())
                return false;
            more = reading.read_next();
            read_so_far += double(reading.done - before);
            before = reading.done;
            if (progress && total > 0)
                progress(read_so_far / total);
        }
        return true;
    };
    if (!read_all(time)) {
        result.cancelled = true;
        return result;
    }
    // Looked at only after reading, because read_next may find damage the constructor could not
    // see.
    if (!time.problem.isEmpty())
        recording.notes << time.problem;
    recording.time = std::move(time.values);
    for (const auto &channel : channels) {
        if (!read_all(*channel)) {
            result.cancelled = true;
            return result;
        }
        if (!channel->problem.isEmpty())
            recording.notes << channel->problem;
        if (channel->usable)
            recording.channels.append({channel->name, std::move(channel->values)});
    }
    // Every channel present was unusable and left its problem in the notes, which together make up
    // the error.
    if (recording.channels.isEmpty())
        return fail(recording.notes.join(QLatin1Char(' ')));
    // A dataset cut short has already been explained by its own note, so differing lengths are
    // mentioned only when neither side has one. With 1000 times and 990 values the note says that
    // the trace has 990.
    const bool time_noted = !time.problem.isEmpty();
    for (const Recording_channel &channel : recording.channels) {
        // Matched by name, since positions differ once an unusable channel has been left out of
        // the recording.
        const bool noted = std::any_of(channels.begin(), channels.end(),
            [&](const auto &c) { return c->name == channel.dataset && !c->problem.isEmpty(); });
        if (channel.values.size() != recording.time.size() && !noted && !time_noted)
            recording.notes << QStringLiteral("The dataset '%1' holds %2 samples and 'time' %3; "
                                              "the trace has %4.")
                                   .arg(channel.dataset)
                                   .arg(channel.values.size())
                                   .arg(recording.time.size())
                                   .arg(qMin(channel.values.size(), recording.time.size()));
    }
    result.ok = true;
    return result;
}
