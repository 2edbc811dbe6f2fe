// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QVector>

struct Sd_file
{
    QByteArray name;
    QByteArray content;
};

// The files on a unit's card when the simulator starts, identical for every
// unit and every run so a transfer can be compared byte for byte. Lines end in
// CR LF as on the real card. Only ACKLOG.TXT, present on request, holds the
// letters ACK anywhere in its lines.
QVector<Sd_file> factory_sd_files(bool with_ack_file);

inline constexpr char ack_file_name[] = "ACKLOG.TXT";
