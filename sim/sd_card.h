// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sim/sd_files.h"

#include <QByteArrayList>

// The unit's SD card: a flat directory of files and whether it is mounted.
// Names are matched without regard to case, as on the card's file system.
class Sd_card
{
public:
    explicit Sd_card(QVector<Sd_file> files);

    bool mounted() const { return is_mounted; }
    // False when no card is in the slot.
    bool mount()
    {
        is_mounted = present;
        return present;
    }
    void unmount() { is_mounted = false; }
    // Takes the card out of the slot (unmounted) or puts it back.
    void set_present(bool in_slot)
    {
        present = in_slot;
        is_mounted = is_mounted && in_slot;
    }

    QByteArrayList names() const;
    const Sd_file *find(const QByteArray &name) const;
    // Refuses the file a running acquisition is writing.
    bool remove(const QByteArray &name);
    void create(const QByteArray &name, const QByteArray &content);
    void append(const QByteArray &name, const QByteArray &bytes);
    // The file being written, which cannot be removed meanwhile; empty for none.
    void set_open_file(const QByteArray &name) { open_file = name; }

private:
    int index_of(const QByteArray &name) const;

    QVector<Sd_file> files;
    bool is_mounted = true;
    bool present = true;
    QByteArray open_file;
};
