#pragma once

#include <QByteArray>
#include <QtGlobal>

class QIODevice;
struct Dcct_data;

// Writes acquired samples as tab-separated lines: time in seconds, current, then the optional
// channels the unit streams (head, external, ADC temperature), a header line first.
class Sample_writer
{
public:
    Sample_writer(QIODevice *out, quint32 channels);

    bool write_header();
    // Writes the complete buffer a data_updated carries.
    bool write_published(const Dcct_data &published);
    qint64 samples_written() const { return written; }

private:
    void append_number(double value);

    QIODevice *out;
    quint32 channels;
    qint64 written = 0;
    QByteArray text;
};
