// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayList>

struct Sd_file;

// Cuts SD listings and file contents into the writes a unit sends: names one
// line per write, file content in chunks of a few KB, and the final
// acknowledgement in a write of its own after one transfer and glued to the
// last data after the next, as both occur on the real unit. ACKLOG.TXT
// always ends glued.
class Sd_transfer
{
public:
    explicit Sd_transfer(const QByteArray &reply_line_end);

    QByteArrayList listing(const QByteArrayList &names);
    QByteArrayList file(const Sd_file &file);

private:
    QByteArrayList finished(QByteArrayList writes, bool ack_with_last);

    QByteArray ack_line;
    unsigned chunk_round = 0;
    unsigned transfer_round = 0;
};
