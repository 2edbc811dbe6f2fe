// SPDX-License-Identifier: GPL-3.0-or-later
#include "record/recording_attributes.h"

#include "record/hdf5_handle.h"
#include "record/recording_reader.h"

#include <algorithm>

namespace {

// Bytes of a text attribute read: UTF-8 takes at most four per character, and one more
// character than shown says that the text was cut.
constexpr size_t text_bytes = 4 * (Recording::text_limit + 1);

QString string_attribute(hid_t attribute, hid_t type)
{
    if (H5Tis_variable_str(type) > 0) {
        Hdf5_handle memory(H5Tcopy(H5T_C_S1), H5Tclose);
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
    Hdf5_handle memory(H5Tcopy(H5T_C_S1), H5Tclose);
    H5Tset_size(memory, kept + 1);
    H5Tset_strpad(memory, H5T_STR_NULLTERM);
    H5Tset_cset(memory, H5Tget_cset(type));
    QByteArray bytes(int(kept) + 1, '\0');
    if (H5Aread(attribute, memory, bytes.data()) < 0)
        return {};
    return QString::fromUtf8(bytes.constData(), int(qstrnlen(bytes.constData(), kept)));
}

} // namespace

QString attribute_text(hid_t file, const char *name)
{
    if (H5Aexists(file, name) <= 0)
        return {};
    Hdf5_handle attribute(H5Aopen(file, name, H5P_DEFAULT), H5Aclose);
    if (!attribute.valid())
        return {};
    Hdf5_handle space(H5Aget_space(attribute), H5Sclose);
    if (H5Sget_simple_extent_npoints(space) != 1)
        return {};
    Hdf5_handle type(H5Aget_type(attribute), H5Tclose);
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
