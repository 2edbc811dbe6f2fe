// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <hdf5.h>

// Closes an HDF5 identifier when it goes out of scope.
class Hdf5_handle
{
public:
    using Close = herr_t (*)(hid_t);
    Hdf5_handle(hid_t id, Close close) : id(id), close(close) { }
    ~Hdf5_handle()
    {
        if (id >= 0)
            close(id);
    }
    Hdf5_handle(const Hdf5_handle &) = delete;
    Hdf5_handle &operator=(const Hdf5_handle &) = delete;
    bool valid() const { return id >= 0; }
    operator hid_t() const { return id; }

private:
    hid_t id;
    Close close;
};
