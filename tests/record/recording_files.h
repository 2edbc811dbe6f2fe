// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>

#include <hdf5.h>

#include <cstdint>
#include <vector>

// Writes recording files with the HDF5 library itself, in the layout the recorder writes, with
// whatever fault a test asks for: datasets left out or of other lengths, a single-writer file
// whose writer never closes it.
namespace Recording_files {

inline const QStringList &all_datasets()
{
    static const QStringList names {"time", "counter", "current", "head_temperature",
        "external_temperature", "adc_temperature", "status"};
    return names;
}

struct Spec
{
    int samples = 100;
    double first_time = 1700000000.0; // Tue Nov 14 22:13:20 2023 UTC
    double frequency_hz = 1000.0;
    QStringList datasets = all_datasets();
    QMap<QString, int> lengths; // datasets of another length than samples
    bool swmr = false; // latest format, samples written after single-writer mode is on
    bool compressed = false; // shuffle and deflate, as the recorder's compressed files
    QString unit_name = QStringLiteral("KORVEX Süd");
    QString start_time = QStringLiteral("2023-11-14T22:13:20Z");
};

// Sample i of a dataset; exact in binary, so tests compare with ==.
inline double value_of(const QString &dataset, int i, const Spec &spec = {})
{
    if (dataset == QLatin1String("time"))
        return spec.first_time + i / 1024.0;
    if (dataset == QLatin1String("current"))
        return -2.5 + 0.125 * (i % 64);
    if (dataset == QLatin1String("head_temperature"))
        return 30.0 + 0.5 * (i % 10);
    if (dataset == QLatin1String("external_temperature"))
        return 20.0 + 0.25 * (i % 8);
    if (dataset == QLatin1String("adc_temperature"))
        return 40.0 + 0.5 * (i % 4);
    if (dataset == QLatin1String("counter"))
        return i;
    return 0.0; // status
}

inline int length_of(const Spec &spec, const QString &dataset)
{
    return spec.lengths.value(dataset, spec.samples);
}

namespace detail {

inline void string_attribute(hid_t file, const char *name, const QString &value)
{
    const hid_t type = H5Tcopy(H5T_C_S1);
    H5Tset_size(type, H5T_VARIABLE);
    H5Tset_cset(type, H5T_CSET_UTF8);
    const hid_t space = H5Screate(H5S_SCALAR);
    const hid_t attribute = H5Acreate2(file, name, type, space, H5P_DEFAULT, H5P_DEFAULT);
    const QByteArray bytes = value.toUtf8();
    const char *text = bytes.constData();
    H5Awrite(attribute, type, &text);
    H5Aclose(attribute);
    H5Sclose(space);
    H5Tclose(type);
}

template<typename T>
void number_attribute(hid_t file, const char *name, hid_t file_type, hid_t memory_type, T value)
{
    const hid_t space = H5Screate(H5S_SCALAR);
    const hid_t attribute = H5Acreate2(file, name, file_type, space, H5P_DEFAULT, H5P_DEFAULT);
    H5Awrite(attribute, memory_type, &value);
    H5Aclose(attribute);
    H5Sclose(space);
}

inline hid_t file_type_of(const QString &dataset)
{
    if (dataset == QLatin1String("counter"))
        return H5T_STD_U64LE;
    if (dataset == QLatin1String("status"))
        return H5T_STD_U8LE;
    return H5T_IEEE_F64LE;
}

inline hid_t create_dataset(hid_t file, const QString &dataset, bool compressed = false)
{
    const hsize_t empty = 0;
    const hsize_t unlimited = H5S_UNLIMITED;
    const hsize_t chunk = 4096;
    const hid_t space = H5Screate_simple(1, &empty, &unlimited);
    const hid_t properties = H5Pcreate(H5P_DATASET_CREATE);
    H5Pset_chunk(properties, 1, &chunk);
    if (compressed) {
        H5Pset_shuffle(properties);
        H5Pset_deflate(properties, 1);
    }
    const hid_t id = H5Dcreate2(file, dataset.toUtf8().constData(), file_type_of(dataset), space,
        H5P_DEFAULT, properties, H5P_DEFAULT);
    H5Pclose(properties);
    H5Sclose(space);
    return id;
}

inline bool append(hid_t dataset, const QString &name, const Spec &spec)
{
    const hsize_t length = hsize_t(length_of(spec, name));
    if (H5Dset_extent(dataset, &length) < 0)
        return false;
    if (length == 0)
        return true;
    std::vector<double> values(length);
    for (hsize_t i = 0; i < length; ++i)
        values[i] = value_of(name, int(i), spec);
    // Written in the file's own types, as the recorder writes them.
    const hid_t space = H5Dget_space(dataset);
    herr_t status = -1;
    if (name == QLatin1String("counter")) {
        std::vector<std::uint64_t> counters(values.begin(), values.end());
        status = H5Dwrite(dataset, H5T_NATIVE_UINT64, H5S_ALL, space, H5P_DEFAULT, counters.data());
    } else if (name == QLatin1String("status")) {
        std::vector<std::uint8_t> bytes(length, 0);
        status = H5Dwrite(dataset, H5T_NATIVE_UINT8, H5S_ALL, space, H5P_DEFAULT, bytes.data());
    } else {
        status = H5Dwrite(dataset, H5T_NATIVE_DOUBLE, H5S_ALL, space, H5P_DEFAULT, values.data());
    }
    H5Sclose(space);
    return status >= 0;
}

} // namespace detail

// Writes the file; with leave_open the file is flushed but neither closed nor released, as a
// writer that is killed next leaves it. Returns the open file's identifier then, else 0 on
// success and -1 on failure.
inline hid_t write(const QString &path, const Spec &spec, bool leave_open = false)
{
    const hid_t access = H5Pcreate(H5P_FILE_ACCESS);
    if (spec.swmr)
        H5Pset_libver_bounds(access, H5F_LIBVER_LATEST, H5F_LIBVER_LATEST);
    const hid_t file
        = H5Fcreate(QFile::encodeName(path).constData(), H5F_ACC_TRUNC, H5P_DEFAULT, access);
    H5Pclose(access);
    if (file < 0)
        return -1;
    detail::string_attribute(file, "unit_name", spec.unit_name);
    detail::string_attribute(file, "address", QStringLiteral("192.168.1.20"));
    detail::string_attribute(file, "firmware", QStringLiteral("3.1.4"));
    detail::string_attribute(file, "head", QStringLiteral("HX-600 #17"));
    detail::string_attribute(file, "start_time", spec.start_time);
    detail::string_attribute(file, "program_version", QStringLiteral("2.0.0"));
    detail::number_attribute(file, "acquisition_type", H5T_STD_I32LE, H5T_NATIVE_INT, 7);
    detail::number_attribute(
        file, "frequency_hz", H5T_IEEE_F64LE, H5T_NATIVE_DOUBLE, spec.frequency_hz);
    std::vector<hid_t> datasets;
    for (const QString &name : spec.datasets)
        datasets.push_back(detail::create_dataset(file, name, spec.compressed));
    bool ok = !spec.swmr || H5Fstart_swmr_write(file) >= 0;
    for (int d = 0; d < spec.datasets.size(); ++d)
        ok = ok && datasets[d] >= 0 && detail::append(datasets[d], spec.datasets[d], spec);
    if (leave_open) {
        H5Fflush(file, H5F_SCOPE_GLOBAL);
        return ok ? file : -1;
    }
    for (hid_t dataset : datasets)
        H5Dclose(dataset);
    ok = H5Fclose(file) >= 0 && ok;
    return ok ? 0 : -1;
}

// A file holding only what a recorder would never write: a 'time' dataset of text.
inline bool write_text_time(const QString &path)
{
    const hid_t file
        = H5Fcreate(QFile::encodeName(path).constData(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
    const hid_t type = H5Tcopy(H5T_C_S1);
    H5Tset_size(type, 8);
    const hsize_t count = 2;
    const hid_t space = H5Screate_simple(1, &count, nullptr);
    const hid_t dataset
        = H5Dcreate2(file, "time", type, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
    const char text[16] = "monday\0\0tuesday";
    const herr_t status = H5Dwrite(dataset, type, H5S_ALL, H5S_ALL, H5P_DEFAULT, text);
    H5Dclose(dataset);
    H5Sclose(space);
    H5Tclose(type);
    const hid_t current = detail::create_dataset(file, QStringLiteral("current"));
    H5Dclose(current);
    return H5Fclose(file) >= 0 && status >= 0;
}

// Where a dataset of a hostile file keeps its samples: anywhere but inside the file.
enum class Outside {
    virtual_source, // 'time' is a virtual dataset mapping a dataset of another file
    external_file, // 'current' keeps its raw samples in another file
    external_link, // 'time' is a link to a dataset of another file
};

// A recording whose time or current lies in other, which may be a FIFO: a reader that goes
// there would wait for ever.
inline bool write_outside(const QString &path, Outside where, const QString &other)
{
    const QByteArray other_name = QFile::encodeName(other);
    const hid_t access = H5Pcreate(H5P_FILE_ACCESS);
    H5Pset_libver_bounds(access, H5F_LIBVER_LATEST, H5F_LIBVER_LATEST);
    const hid_t file
        = H5Fcreate(QFile::encodeName(path).constData(), H5F_ACC_TRUNC, H5P_DEFAULT, access);
    H5Pclose(access);
    if (file < 0)
        return false;
    const hsize_t count = 100;
    const hid_t space = H5Screate_simple(1, &count, nullptr);
    bool ok = true;
    const hid_t properties = H5Pcreate(H5P_DATASET_CREATE);
    if (where == Outside::virtual_source) {
        ok = H5Pset_virtual(properties, space, other_name.constData(), "time", space) >= 0;
        const hid_t time
            = H5Dcreate2(file, "time", H5T_IEEE_F64LE, space, H5P_DEFAULT, properties, H5P_DEFAULT);
        ok = ok && time >= 0 && H5Dclose(time) >= 0;
    } else if (where == Outside::external_file) {
        ok = H5Pset_external(properties, other_name.constData(), 0, count * 8) >= 0;
        const hid_t current = H5Dcreate2(
            file, "current", H5T_IEEE_F64LE, space, H5P_DEFAULT, properties, H5P_DEFAULT);
        ok = ok && current >= 0 && H5Dclose(current) >= 0;
    } else {
        ok = H5Lcreate_external(
                 other_name.constData(), "/time", file, "time", H5P_DEFAULT, H5P_DEFAULT)
            >= 0;
    }
    H5Pclose(properties);
    // The other datasets inside the file, so that only the one outside is missing.
    for (const char *name : {"time", "current"}) {
        if ((where == Outside::external_file) == (QLatin1String(name) == QLatin1String("time"))) {
            std::vector<double> values(count, 1.0);
            const hid_t dataset = H5Dcreate2(
                file, name, H5T_IEEE_F64LE, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
            ok = ok && dataset >= 0
                && H5Dwrite(
                       dataset, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data())
                    >= 0
                && H5Dclose(dataset) >= 0;
        }
    }
    H5Sclose(space);
    return H5Fclose(file) >= 0 && ok;
}

// A recording whose text attributes are huge: unit_name and start_time of variable length,
// head of fixed length, each of bytes and then of the given text over and over.
inline bool write_huge_texts(const QString &path, int bytes, const QString &text)
{
    Spec spec;
    spec.datasets = QStringList {"time", "current"};
    spec.swmr = true; // the latest format: attributes beyond 64 KiB need it
    QString huge;
    huge.reserve(bytes);
    while (huge.size() < bytes)
        huge += text;
    spec.unit_name = huge;
    spec.start_time = huge;
    if (write(path, spec) != 0)
        return false;
    const hid_t file = H5Fopen(QFile::encodeName(path).constData(), H5F_ACC_RDWR, H5P_DEFAULT);
    if (file < 0)
        return false;
    H5Adelete(file, "head");
    const QByteArray fixed = huge.toUtf8();
    const hid_t type = H5Tcopy(H5T_C_S1);
    H5Tset_size(type, size_t(fixed.size()));
    H5Tset_cset(type, H5T_CSET_UTF8);
    const hid_t space = H5Screate(H5S_SCALAR);
    const hid_t attribute = H5Acreate2(file, "head", type, space, H5P_DEFAULT, H5P_DEFAULT);
    const bool ok = attribute >= 0 && H5Awrite(attribute, type, fixed.constData()) >= 0;
    H5Aclose(attribute);
    H5Sclose(space);
    H5Tclose(type);
    return H5Fclose(file) >= 0 && ok;
}

} // namespace Recording_files
