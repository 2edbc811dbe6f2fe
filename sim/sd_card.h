#pragma once

#include "sd_files.h"

#include <QByteArrayList>

// The unit's SD card: a flat directory of files and whether it is mounted.
// Names are matched without regard to case, as on the card's file system.
class Sd_card
{
public:
    explicit Sd_card(QVector<Sd_file> files);

    bool mounted() const { return is_mounted; }
    void mount() { is_mounted = true; }
    void unmount() { is_mounted = false; }

    QByteArrayList names() const;
    const Sd_file *find(const QByteArray &name) const;
    bool remove(const QByteArray &name);

private:
    int index_of(const QByteArray &name) const;

    QVector<Sd_file> files;
    bool is_mounted = true;
};
