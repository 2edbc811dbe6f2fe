// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>
#include <QtGlobal>

struct Sample_batch;

// The binary form of one batch on the samples topic; node/README.md documents it byte by byte
// for subscribers that do not share this code.
namespace Sample_layout {
constexpr quint16 version = 1;
constexpr int header_size = 64;
constexpr char magic[4] = {'K', 'V', 'X', 'B'};
// More than a batch of a few tens of milliseconds at any rate a unit reaches.
constexpr quint32 max_count = 1u << 20;

// The arrays that follow the counters, as bits of the header's channel word, in their order.
namespace Array {
constexpr quint32 current = 1;
constexpr quint32 head_temp = 2;
constexpr quint32 ext_temp = 4;
constexpr quint32 adc_temp = 8;
constexpr quint32 status = 16;
constexpr quint32 known = current | head_temp | ext_temp | adc_temp | status;
} // namespace Array

namespace Flag {
constexpr quint32 acquisition_ended = 1;
} // namespace Flag
} // namespace Sample_layout

// What one samples message carries, decoded.
struct Published_batch
{
    quint32 arrays = 0;
    quint32 acq_type = 0;
    double acquisition_start = 0.0;
    double frequency = 0.0;
    quint32 flags = 0;
    quint64 sequence = 0;
    quint64 acquisition = 0;
    QVector<quint64> counter;
    QVector<double> current;
    QVector<double> head_temp;
    QVector<double> ext_temp;
    QVector<double> adc_temp;
    QVector<quint8> status;
};

// sequence numbers the unit's published batches (a gap is a batch the node could not publish).
QByteArray encode_batch(const Sample_batch &batch, quint64 sequence);

// Reads a samples message; false with why set when it is not one this layout describes.
bool decode_batch(const QByteArray &message, Published_batch &batch, QString &why);
