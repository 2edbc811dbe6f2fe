// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/batch_sink.h"

#include <QByteArray>
#include <QtGlobal>

class QIODevice;

// Writes acquired samples as tab-separated lines: time in seconds, current, then the optional
// channels the unit streams (head, external, ADC temperature), a header line first.
class Sample_writer : public Batch_sink
{
public:
    Sample_writer(QIODevice *out, quint32 channels);

    bool write_header();
    bool write_batch(const Sample_batch &batch);
    // Writes the batch; a failed write is remembered in failed().
    void take_batch(const Sample_batch &batch) override;
    qint64 samples_written() const { return written; }
    bool failed() const { return write_failed; }

private:
    void append_number(double value);

    QIODevice *out;
    quint32 channels;
    qint64 written = 0;
    bool write_failed = false;
    QByteArray text;
};
