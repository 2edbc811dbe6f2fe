// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class Command;

// An SD listing: the names, one size per name (-1 where the unit gave none).
struct Sd_listing
{
    QStringList names;
    QList<double> sizes;
    // The listing ended with the unit's ACK and every name's size was asked for.
    bool complete = false;
    // More names than the channel's name limit: the rest were dropped.
    bool cut = false;
};

// A file read off the SD card.
struct Sd_file
{
    QList<QString> content;
    // Ended with the unit's ACK, with as many bytes as the unit reported (when it reported).
    bool complete = false;
};

// SD:LS, then SD:SIZE: for every name; each phase bounded by the channel's transfer limits.
Sd_listing read_sd_listing(Command &command);
// SD:READ: for name. known_size is the size from a listing, or -1: the unit is asked first.
// on_progress hears the bytes received against the size the unit reported (-1: none), now
// and then while the file arrives.
Sd_file read_sd_file(Command &command, const QString &name, double known_size,
    const std::function<void(qint64 received, qint64 expected)> &on_progress = {});

// A file size as the unit answers SD:SIZE:, or -1 when the answer is no size (no reply, a
// refusal, not a whole number of bytes, or beyond what a double holds exactly).
double parse_file_size(int reply_class, const QString &reply);
