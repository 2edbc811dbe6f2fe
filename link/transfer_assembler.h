#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Gathers the chunks of one multi-chunk transfer (SD listing, file read) as the reads deliver
// them and recognises the unit's closing ACK line; no I/O, the channel feeds it what each read
// returned. The chunks it keeps hold the transferred data without the ACK line.
class Transfer_assembler
{
public:
    enum class Progress {
        receiving, // more to come
        acknowledged, // the ACK line arrived: the transfer is over
        too_large // the unit sent more than size_limit: treat it as broken
    };

    explicit Transfer_assembler(qint64 size_limit = 256 * 1024 * 1024) : size_limit(size_limit) { }

    // One read's bytes.
    Progress take(const QByteArray &bytes);
    const QList<QString> &chunks() const { return kept_chunks; }
    QList<QString> take_chunks();
    // Bytes as received, everything counted.
    qint64 received() const { return received_bytes; }
    // Bytes kept in the chunks.
    qint64 content_size() const;

private:
    qint64 size_limit;
    QList<QString> kept_chunks;
    // The last bytes kept, enough to recognise the ACK line across a chunk boundary.
    QByteArray tail;
    qint64 received_bytes = 0;
    qint64 kept_bytes = 0;
};
