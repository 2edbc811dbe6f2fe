// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <hdf5.h>

// One 1-D numeric dataset of a recording, read block by block as far as it is readable. A
// file from anywhere is checked before a sample is read: a dataset that links into another
// file, keeps its samples outside the file, holds no numbers or is no list is not read; one
// longer than a trace may hold is cut, and one that claims more samples than the file stores
// is read only as far as they lie in it.
class Dataset_reading
{
public:
    // Opens the dataset name of file; present tells whether the file has one of that name,
    // usable whether it is read, problem what the checks found.
    Dataset_reading(hid_t file, const QString &name, bool swmr, hsize_t file_size);
    ~Dataset_reading();
    Dataset_reading(const Dataset_reading &) = delete;
    Dataset_reading &operator=(const Dataset_reading &) = delete;

    // Reads the samples from first on, at most count, into out; returns how many it read. A
    // damaged stretch ends the dataset where it starts.
    int read_into(hsize_t first, int count, double *out);

    const QString name;
    bool present = false;
    bool usable = false;
    QString problem;
    hsize_t length = 0;

private:
    // How many samples lie within the file. Past its end the library reads zeros, and where the
    // writer extended a dataset but died before the samples were stored it reads the fill
    // value: neither is a sample.
    hsize_t stored_length(hid_t file, hsize_t file_size) const;
    bool read_block(hsize_t offset, hsize_t count, double *out);

    hid_t dataset = -1;
    hid_t space = -1;
};
