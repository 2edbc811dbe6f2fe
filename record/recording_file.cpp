// SPDX-License-Identifier: GPL-3.0-or-later
#include "record/recording_file.h"

#include "link/dcct_data.h"
#include "link/sample_batch.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <hdf5.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

const std::array<const char *, Recording_file::dataset_count> Recording_file::dataset_names
    = {"time", "counter", "current", "head_temperature", "external_temperature", "adc_temperature",
        "status"};

namespace {

enum Dataset { time_set, counter_set, current_set, head_set, ext_set, adc_set, status_set };

// The messages of the thread's HDF5 error stack, innermost first.
herr_t collect_message(unsigned, const H5E_error2_t *error, void *messages)
{
    static_cast<QStringList *>(messages)->append(QString::fromUtf8(error->desc));
    return 0;
}

// The operating system's reason when a system call failed, else the innermost message.
QString hdf5_reason()
{
    QStringList messages;
    H5Ewalk2(H5E_DEFAULT, H5E_WALK_UPWARD, collect_message, &messages);
    const QRegularExpression system(QStringLiteral("error message = '([^']*)'"));
    for (const QString &message : messages) {
        const QRegularExpressionMatch match = system.match(message);
        if (match.hasMatch())
            return match.captured(1);
    }
    return messages.value(0);
}

bool write_string_attribute(hid_t object, const char *name, const QString &value)
{
    const hid_t type = H5Tcopy(H5T_C_S1);
    H5Tset_size(type, H5T_VARIABLE);
    H5Tset_cset(type, H5T_CSET_UTF8);
    const hid_t space = H5Screate(H5S_SCALAR);
    const hid_t attribute = H5Acreate2(object, name, type, space, H5P_DEFAULT, H5P_DEFAULT);
    const QByteArray utf8 = value.toUtf8();
    const char *text = utf8.constData();
    const bool ok = attribute >= 0 && H5Awrite(attribute, type, &text) >= 0;
    if (attribute >= 0)
        H5Aclose(attribute);
    H5Sclose(space);
    H5Tclose(type);
    return ok;
}

bool write_number_attribute(hid_t object, const char *name, hid_t type, const void *value)
{
    const hid_t space = H5Screate(H5S_SCALAR);
    const hid_t attribute = H5Acreate2(object, name, type, space, H5P_DEFAULT, H5P_DEFAULT);
    const bool ok = attribute >= 0 && H5Awrite(attribute, type, value) >= 0;
    if (attribute >= 0)
        H5Aclose(attribute);
    H5Sclose(space);
    return ok;
}

hid_t create_dataset(hid_t file, const char *name, hid_t type, const Recording_storage &storage)
{
    const hsize_t empty[1] = {0};
    const hsize_t unlimited[1] = {H5S_UNLIMITED};
    const hid_t space = H5Screate_simple(1, empty, unlimited);
    const hid_t properties = H5Pcreate(H5P_DATASET_CREATE);
    const hsize_t chunk[1] = {hsize_t(qMax(1, storage.chunk_samples))};
    H5Pset_chunk(properties, 1, chunk);
    if (storage.compressed) {
        H5Pset_shuffle(properties);
        H5Pset_deflate(properties, unsigned(qBound(1, storage.deflate_level, 9)));
    }
    const hid_t dataset = H5Dcreate2(file, name, type, space, H5P_DEFAULT, properties, H5P_DEFAULT);
    H5Pclose(properties);
    H5Sclose(space);
    return dataset;
}

hid_t dataset_type(int index)
{
    switch (index) {
    case counter_set:
        return H5T_NATIVE_UINT64;
    case status_set:
        return H5T_NATIVE_UINT8;
    default:
        return H5T_NATIVE_DOUBLE;
    }
}

bool carried(int index, quint32 channels)
{
    switch (index) {
    case head_set:
        return channels & Channel::head;
    case ext_set:
        return channels & Channel::ext;
    case adc_set:
        return channels & Channel::adc;
    default:
        return true;
    }
}

} // namespace

Recording_file::~Recording_file()
{
    close();
}

bool Recording_file::fail(const QString &what)
{
    if (reason.isEmpty())
        reason = hdf5_reason();
    error_text = reason.isEmpty() ? what : what + QStringLiteral(": ") + reason;
    reason.clear();
    return false;
}

bool Recording_file::create(const QString &path, const Recording_header &header,
    quint32 file_channels, const Recording_storage &storage)
{
    close();
    // Failures are reported through error(); the library's own printing would go to stderr.
    H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
    file_path = path;
    channels = file_channels > 7 ? 0 : file_channels;
    chunk_bytes = qint64(qMax(1, storage.chunk_samples)) * 8;
    written = 0;
    library_failed = false;
    error_text.clear();

    const hid_t access = H5Pcreate(H5P_FILE_ACCESS);
    // Single-writer/multiple-reader needs the newest file format.
    H5Pset_libver_bounds(access, H5F_LIBVER_LATEST, H5F_LIBVER_LATEST);
    // Samples are only ever appended, so one chunk in each dataset's cache is all it needs: the
    // library's default of 1 MiB would keep up to four finished chunks per dataset in memory.
    // Finished chunks leave first (w0 = 1). Set for the file, since starting single-writer mode
    // reopens the datasets with the file's cache settings.
    H5Pset_cache(access, 0, 13, size_t(chunk_bytes), 1.0);
    file = H5Fcreate(QFile::encodeName(path).constData(), H5F_ACC_EXCL, H5P_DEFAULT, access);
    H5Pclose(access);
    if (file < 0)
        return fail(QCoreApplication::translate("Recorder", "cannot create the file"));

    const double frequency = header.frequency_hz;
    const int acquisition_type = header.acquisition_type;
    bool ok = write_string_attribute(file, "unit_name", header.unit_name)
        && write_string_attribute(file, "address", header.address)
        && write_string_attribute(file, "firmware", header.firmware)
        && write_string_attribute(file, "head", header.head)
        && write_number_attribute(file, "acquisition_type", H5T_NATIVE_INT, &acquisition_type)
        && write_number_attribute(file, "frequency_hz", H5T_NATIVE_DOUBLE, &frequency)
        && write_string_attribute(file, "start_time", header.start_time)
        && write_string_attribute(file, "program_version", header.program_version);
    for (int index = 0; ok && index < dataset_count; ++index) {
        if (!carried(index, channels))
            continue;
        datasets[index] = create_dataset(file, dataset_names[index], dataset_type(index), storage);
        ok = datasets[index] >= 0;
    }
    // Attributes and datasets exist before readers may come: nothing is created from now on.
    if (!ok || H5Fstart_swmr_write(file) < 0) {
        fail(QCoreApplication::translate("Recorder", "cannot set up the file"));
        const QString reason = error_text;
        close();
        QFile::remove(path);
        error_text = reason;
        return false;
    }
    return true;
}

bool Recording_file::extend_and_write(int index, qint64 type, const void *values, qint64 count)
{
    const hid_t dataset = datasets[index];
    const hsize_t start[1] = {hsize_t(written)};
    const hsize_t size[1] = {hsize_t(count)};
    const hsize_t total[1] = {hsize_t(written + count)};
    if (H5Dset_extent(dataset, total) < 0) {
        reason = hdf5_reason();
        library_failed = true;
        return false;
    }
    const hid_t file_space = H5Dget_space(dataset);
    H5Sselect_hyperslab(file_space, H5S_SELECT_SET, start, nullptr, size, nullptr);
    const hid_t memory_space = H5Screate_simple(1, size, nullptr);
    const bool ok
        = H5Dwrite(dataset, hid_t(type), memory_space, file_space, H5P_DEFAULT, values) >= 0;
    // Every further call empties the error stack: the reason is taken first.
    if (!ok) {
        reason = hdf5_reason();
        library_failed = true;
    }
    H5Sclose(memory_space);
    H5Sclose(file_space);
    return ok;
}

bool Recording_file::room_for(qint64 count)
{
    // The library does not recover from a write the disk refuses (it has been seen to crash
    // on the next one), so a batch goes in only when the disk and the file size limit have
    // room for it, its chunks and the metadata with a wide margin.
    // What the chunk caches hold (one chunk per dataset) is not on disk yet, and goes there at
    // the latest on closing.
    const qint64 cached = qint64(dataset_count) * chunk_bytes;
    // The metadata cache and what a flush adds are bounded by the last term.
    const qint64 needed = count * 64 + cached + 16 * 1024 * 1024;
    const QByteArray name = QFile::encodeName(file_path);
    struct statvfs disk
    { };
    if (::statvfs(name.constData(), &disk) == 0
        && qint64(disk.f_bavail) * qint64(disk.f_frsize) < needed) {
        reason = qt_error_string(ENOSPC);
        return false;
    }
    rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
        && QFileInfo(file_path).size() + needed > qint64(limit.rlim_cur)) {
        reason = qt_error_string(EFBIG);
        return false;
    }
    return true;
}

bool Recording_file::append(const Sample_batch &batch)
{
    if (!is_open())
        return false;
    const qint64 count = batch.size();
    if (count == 0)
        return true;
    if (!room_for(count))
        return fail(QCoreApplication::translate("Recorder", "cannot write the samples"));
    // A channel the batch lacks (it should not) is written as zeros, so all datasets keep one
    // length.
    auto channel = [count](const QVector<double> &values) {
        return values.size() >= count ? values : QVector<double>(int(count), 0.0);
    };
    const QVector<double> head = channel(batch.head_temp);
    const QVector<double> ext = channel(batch.ext_temp);
    const QVector<double> adc = channel(batch.adc_temp);
    const std::array<const void *, dataset_count> columns
        = {batch.time.constData(), batch.counter.constData(), batch.current.constData(),
            head.constData(), ext.constData(), adc.constData(), batch.status.constData()};
    if (batch.time.size() < count || batch.current.size() < count || batch.status.size() < count)
        return fail(QCoreApplication::translate("Recorder", "an incomplete batch"));
    for (int index = 0; index < dataset_count; ++index) {
        if (datasets[index] < 0)
            continue;
        if (!extend_and_write(index, dataset_type(index), columns[index], count))
            return fail(QCoreApplication::translate("Recorder", "cannot write the samples"));
    }
    written += count;
    return true;
}

bool Recording_file::flush()
{
    if (!is_open())
        return false;
    if (H5Fflush(file, H5F_SCOPE_LOCAL) < 0) {
        library_failed = true;
        return fail(QCoreApplication::translate("Recorder", "cannot write the file"));
    }
    return true;
}

void Recording_file::redirect_writes_nowhere()
{
    void *handle = nullptr;
    if (H5Fget_vfd_handle(file, H5P_DEFAULT, &handle) < 0 || !handle)
        return;
    const int descriptor = *static_cast<int *>(handle);
    // Readable and writable, so that the closing itself succeeds and the library lets go of the
    // file.
    const int nowhere = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (nowhere >= 0) {
        ::dup2(nowhere, descriptor);
        ::close(nowhere);
    }
}

void Recording_file::abandon()
{
    if (!is_open())
        return;
    // After a failed write the library would still write its superblock on closing, and with
    // it an end of file beyond what the disk took: the file would read as truncated. Writes from
    // here on go nowhere, so the file keeps the state of its last good flush.
    if (library_failed)
        redirect_writes_nowhere();
    const QString kept = error_text;
    close();
    error_text = kept;
}

bool Recording_file::close()
{
    if (!is_open())
        return true;
    bool ok = true;
    for (qint64 &dataset : datasets) {
        if (dataset >= 0 && H5Dclose(dataset) < 0)
            ok = false;
        dataset = -1;
    }
    // Taken before closing: after a failed close the identifier may no longer be asked.
    void *handle = nullptr;
    const int descriptor = H5Fget_vfd_handle(file, H5P_DEFAULT, &handle) >= 0 && handle
        ? *static_cast<int *>(handle)
        : -1;
    if (H5Fclose(file) < 0) {
        ok = false;
        fail(QCoreApplication::translate("Recorder", "cannot close the file"));
        // A file the library could not close stays open in it, and its clean-up at exit would
        // fail on it again: the rest goes nowhere.
        if (H5Iis_valid(file) > 0) {
            const int nowhere = ::open("/dev/null", O_RDWR | O_CLOEXEC);
            if (nowhere >= 0 && descriptor >= 0)
                ::dup2(nowhere, descriptor);
            if (nowhere >= 0)
                ::close(nowhere);
            H5Fclose(file);
        }
    }
    file = -1;
    if (!ok && error_text.isEmpty())
        fail(QCoreApplication::translate("Recorder", "cannot close the file"));
    return ok;
}
