// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <hdf5.h>

// Reads a recording back with the HDF5 library itself, as another program would.
class H5_reader
{
public:
    // swmr: open as a reader that follows a file still being written.
    explicit H5_reader(const QString &path, bool swmr = false)
    {
        // Turns off HDF5's printing of its error stack. Failed opens are expected here, for
        // instance while polling for a file that is not there yet, and show in the returned
        // identifiers.
        H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
        file = H5Fopen(path.toLocal8Bit().constData(),
            swmr ? H5F_ACC_RDONLY | H5F_ACC_SWMR_READ : H5F_ACC_RDONLY, H5P_DEFAULT);
    }
    // A failed open leaves a negative identifier, which must not be closed.
    ~H5_reader()
    {
        if (file >= 0)
            H5Fclose(file);
    }
    bool is_open() const { return file >= 0; }

    QStringList datasets() const
    {
        QStringList names;
        // Visits the links of the root group in name order; add_name receives the list through the
        // untyped pointer.
        H5Literate(file, H5_INDEX_NAME, H5_ITER_INC, nullptr, add_name, &names);
        return names;
    }

    // T must have the size and layout of the memory type given, as HDF5 converts the stored values
    // to that type and writes them straight into the vector. A missing dataset, an empty one and a
    // failed read all give an empty vector. The dataset must have one dimension, since there is
    // room for one extent only.
    template<typename T>
    QVector<T> read(const char *name, hid_t type) const
    {
        QVector<T> values;
        const hid_t dataset = H5Dopen2(file, name, H5P_DEFAULT);
        if (dataset < 0)
            return values;
        const hid_t space = H5Dget_space(dataset);
        hsize_t size = 0;
        H5Sget_simple_extent_dims(space, &size, nullptr);
        values.resize(int(size));
        // After a failed read the vector would still hold its zeros, which could pass for samples,
        // so it is emptied.
        if (size > 0 && H5Dread(dataset, type, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data()) < 0)
            values.clear();
        H5Sclose(space);
        H5Dclose(dataset);
        return values;
    }
    QVector<double> doubles(const char *name) const
    {
        return read<double>(name, H5T_NATIVE_DOUBLE);
    }
    QVector<quint64> counters() const { return read<quint64>("counter", H5T_NATIVE_UINT64); }
    QVector<quint8> status() const { return read<quint8>("status", H5T_NATIVE_UINT8); }

    // The chunk length and whether the deflate filter is on.
    QPair<qint64, bool> storage(const char *name) const
    {
        const hid_t dataset = H5Dopen2(file, name, H5P_DEFAULT);
        const hid_t properties = H5Dget_create_plist(dataset);
        hsize_t chunk = 0;
        H5Pget_chunk(properties, 1, &chunk);
        // The lookup returns a negative value when the filter is not in the dataset's pipeline;
        // the null arguments skip details not needed here.
        const bool deflate = H5Pget_filter_by_id2(properties, H5Z_FILTER_DEFLATE, nullptr, nullptr,
                                 nullptr, 0, nullptr, nullptr)
            >= 0;
        H5Pclose(properties);
        H5Dclose(dataset);
        return {qint64(chunk), deflate};
    }

    bool unlimited(const char *name) const
    {
        const hid_t dataset = H5Dopen2(file, name, H5P_DEFAULT);
        const hid_t space = H5Dget_space(dataset);
        hsize_t size = 0, max = 0;
        H5Sget_simple_extent_dims(space, &size, &max);
        H5Sclose(space);
        H5Dclose(dataset);
        return max == H5S_UNLIMITED;
    }

    QString string_attribute(const char *name) const
    {
        const hid_t attribute = H5Aopen(file, name, H5P_DEFAULT);
        if (attribute < 0)
            return QStringLiteral("<missing>");
        const hid_t stored = H5Aget_type(attribute);
        QString value = QStringLiteral("<not a variable-length UTF-8 string>");
        // The stored type is checked before reading, and a mismatch returns a text that says so,
        // so a failing comparison shows the cause.
        if (H5Tget_class(stored) == H5T_STRING && H5Tis_variable_str(stored) > 0
            && H5Tget_cset(stored) == H5T_CSET_UTF8) {
            const hid_t type = H5Tget_native_type(stored, H5T_DIR_ASCEND);
            char *text = nullptr;
            if (H5Aread(attribute, type, &text) >= 0 && text) {
                value = QString::fromUtf8(text);
                // HDF5 allocated the text during the read, so it is released through the library
                // too.
                H5free_memory(text);
            }
            H5Tclose(type);
        }
        H5Tclose(stored);
        H5Aclose(attribute);
        return value;
    }

    template<typename T>
    T number_attribute(const char *name, hid_t type, H5T_class_t kind) const
    {
        T value {};
        const hid_t attribute = H5Aopen(file, name, H5P_DEFAULT);
        if (attribute < 0)
            return value;
        const hid_t stored = H5Aget_type(attribute);
        // HDF5 converts between integers and floating point on reading, so the stored class is
        // checked first. With another class, or no such attribute, the result is zero.
        if (H5Tget_class(stored) == kind)
            H5Aread(attribute, type, &value);
        H5Tclose(stored);
        H5Aclose(attribute);
        return value;
    }

private:
    // Returning 0 lets the iteration go on to the next link.
    static herr_t add_name(hid_t, const char *name, const H5L_info_t *, void *names)
    {
        static_cast<QStringList *>(names)->append(QString::fromUtf8(name));
        return 0;
    }

    hid_t file = -1;
};
