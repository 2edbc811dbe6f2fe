// SPDX-License-Identifier: GPL-3.0-or-later
#include "record/dataset_reading.h"

#include "record/hdf5_handle.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// A Qt 5 container holds at most 2 GiB; beyond this a trace would not fit the plot either.
constexpr hsize_t most_samples = 120000000;

// Where a dataset keeps its samples, if not inside the file: such data is never read, since
// the other place may be a FIFO, a device or another user's file.
QString outside_storage(hid_t dataset)
{
    Hdf5_handle properties(H5Dget_create_plist(dataset), H5Pclose);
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

} // namespace

Dataset_reading::Dataset_reading(hid_t file, const QString &name, bool swmr, hsize_t file_size)
    : name(name)
{
    const QByteArray path = name.toUtf8();
    if (H5Lexists(file, path.constData(), H5P_DEFAULT) <= 0)
        return;
    present = true;
    // Only the file's own objects: a link may lead into another file.
    H5L_info_t link {};
    if (H5Lget_info(file, path.constData(), &link, H5P_DEFAULT) < 0 || link.type != H5L_TYPE_HARD) {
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
    Hdf5_handle type(H5Dget_type(dataset), H5Tclose);
    const H5T_class_t type_class = H5Tget_class(type);
    if (type_class != H5T_INTEGER && type_class != H5T_FLOAT) {
        problem
            = QCoreApplication::translate("Recording_reader", "The dataset '%1' holds no numbers.")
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

Dataset_reading::~Dataset_reading()
{
    if (space >= 0)
        H5Sclose(space);
    if (dataset >= 0)
        H5Dclose(dataset);
}

int Dataset_reading::read_into(hsize_t first, int count, double *out)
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

// How many samples lie within the file. Past its end the library reads zeros, and where the
// writer extended a dataset but died before the samples were stored it reads the fill
// value: neither is a sample.
hsize_t Dataset_reading::stored_length(hid_t file, hsize_t file_size) const
{
    Hdf5_handle file_properties(H5Fget_create_plist(file), H5Pclose);
    hsize_t base = 0;
    H5Pget_userblock(file_properties, &base);
    Hdf5_handle properties(H5Dget_create_plist(dataset), H5Pclose);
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
        Hdf5_handle type(H5Dget_type(dataset), H5Tclose);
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

bool Dataset_reading::read_block(hsize_t offset, hsize_t count, double *out)
{
    if (H5Sselect_hyperslab(space, H5S_SELECT_SET, &offset, nullptr, &count, nullptr) < 0)
        return false;
    Hdf5_handle memory(H5Screate_simple(1, &count, nullptr), H5Sclose);
    return H5Dread(dataset, H5T_NATIVE_DOUBLE, memory, space, H5P_DEFAULT, out) >= 0;
}
